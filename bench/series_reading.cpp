// How fast a folder of slices opens and scrolls: COUNT generated 512 x 512
// 16-bit CT slices under shuffled names, read as zyp-view reads them (header
// scan in steps, slices through the cache and its read-ahead worker). Prints
// the time to the first slice, to the whole series (headers, then every slice
// the cache's budget holds decoded), the time per slice while scrolling
// through cached slices, cold ones (the worker reading ahead while the
// scroll goes on) and uncached ones (a budget of one slice), and the peak
// resident memory. A timed program, not a test: nothing asserts on time.
//   series_reading COUNT [CACHE_MB]       (default 500 slices, 512 MiB)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>

#include "series/series_scan.h"
#include "series/slice_cache.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

long PeakMib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kB on Linux
}

bool WriteSlice(const fs::path& path, int index)
{
    constexpr int kSide = 512;
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    std::vector<Uint16> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int dx = x - 256;
            const int dy = y - 256;
            pixels[static_cast<std::size_t>(y * kSide + x)] =
                static_cast<Uint16>(dx * dx + dy * dy < 200 * 200 ? 1000 + (x * 7 + y * 3 + index) % 200 : 24);
        }
    }
    const std::string sop = "1.2.826.0.1.3680043.9.8888.2." + std::to_string(index);
    const std::string position = "-128\\-128\\" + std::to_string(index);
    bool ok = d->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage).good();
    ok = ok && d->putAndInsertString(DCM_SOPInstanceUID, sop.c_str()).good();
    ok = ok && d->putAndInsertString(DCM_Modality, "CT").good();
    ok = ok && d->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.9.8888.1").good();
    ok = ok && d->putAndInsertString(DCM_InstanceNumber, std::to_string(index + 1).c_str()).good();
    ok = ok && d->putAndInsertString(DCM_ImagePositionPatient, position.c_str()).good();
    ok = ok && d->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0").good();
    ok = ok && d->putAndInsertString(DCM_PixelSpacing, "0.5\\0.5").good();
    ok = ok && d->putAndInsertString(DCM_RescaleIntercept, "-1024").good();
    ok = ok && d->putAndInsertString(DCM_RescaleSlope, "1").good();
    ok = ok && d->putAndInsertUint16(DCM_Rows, kSide).good() && d->putAndInsertUint16(DCM_Columns, kSide).good();
    ok = ok && d->putAndInsertUint16(DCM_SamplesPerPixel, 1).good();
    ok = ok && d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2").good();
    ok = ok && d->putAndInsertUint16(DCM_BitsAllocated, 16).good() && d->putAndInsertUint16(DCM_BitsStored, 16).good();
    ok = ok && d->putAndInsertUint16(DCM_HighBit, 15).good() && d->putAndInsertUint16(DCM_PixelRepresentation, 0).good();
    ok = ok && d->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size())).good();
    return ok && file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

// Every slice once, in order, as a user scrolling as fast as the slices come;
// the milliseconds per slice.
double Scroll(zyp_display::SliceCache& cache, const std::vector<zyp_display::Slice>& slices)
{
    const auto start = Clock::now();
    for (std::size_t i = 0; i < slices.size(); ++i) {
        cache.Want(zyp_display::ReadAheadOrder(slices, i, 1, cache.budget()));
        if (!cache.Get(slices[i].key).image) {
            std::fprintf(stderr, "slice %zu not read\n", i);
            std::exit(1);
        }
    }
    return Ms(Clock::now() - start) / static_cast<double>(slices.size());
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    const std::uint64_t budget =
        argc > 2 ? std::strtoull(argv[2], nullptr, 10) << 20 : zyp_display::kDefaultCacheBytes;
    if (count < 1) {
        std::fprintf(stderr, "usage: series_reading COUNT [CACHE_MB]\n");
        return 2;
    }
    const fs::path folder = fs::temp_directory_path() / ("zyp-series-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<int> names(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        names[static_cast<std::size_t>(i)] = i;
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(24));
    const auto writing = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (!WriteSlice(folder / ("IM" + std::to_string(names[static_cast<std::size_t>(i)])), i)) {
            std::fprintf(stderr, "cannot write the slices\n");
            return 1;
        }
    }
    std::printf("%d slices of 512 x 512 x 16 bits written in %.0f ms (the files are in the page cache now)\n", count,
                Ms(Clock::now() - writing));
    const long before = PeakMib();

    // Open: the scan in steps as the viewer runs it, the first slice shown
    // as soon as the first header is in.
    const auto open = Clock::now();
    zyp_display::SeriesScan scan({folder.string()});
    double first = 0.0;
    {
        zyp_display::SliceCache cache(budget);
        while (scan.series().empty() && scan.Step(std::chrono::milliseconds(25))) {
        }
        const std::vector<zyp_display::Slice>& start = scan.series().front().slices;
        cache.Want(zyp_display::ReadAheadOrder(start, 0, 0, cache.budget()));
        if (!cache.Get(start.front().key).image) {
            return 1;
        }
        first = Ms(Clock::now() - open);
        scan.Finish();
        const double headers = Ms(Clock::now() - open);
        const std::vector<zyp_display::Slice>& slices = scan.series().front().slices;
        cache.Want(zyp_display::ReadAheadOrder(slices, 0, 1, cache.budget()));
        cache.WaitIdle();
        const double whole = Ms(Clock::now() - open);
        const zyp_display::CacheStats stats = cache.Stats();
        std::printf("first slice decoded: %.1f ms; every header read and sorted: %.0f ms; "
                    "%llu slices decoded into the cache (%llu MiB of %llu): %.0f ms\n",
                    first, headers, static_cast<unsigned long long>(stats.entries),
                    static_cast<unsigned long long>(stats.bytes >> 20), static_cast<unsigned long long>(budget >> 20),
                    whole);
        if (stats.entries >= slices.size()) {
            std::printf("scrolling, every slice cached: %.3f ms a slice\n", Scroll(cache, slices));
        } else {
            std::printf("scrolling from the first slice through what the budget holds, then on: %.3f ms a slice\n",
                        Scroll(cache, slices));
        }
    }
    const std::vector<zyp_display::Slice>& slices = scan.series().front().slices;
    {
        zyp_display::SliceCache cold(budget);
        std::printf("scrolling, cold (the worker reading ahead meanwhile): %.3f ms a slice\n", Scroll(cold, slices));
    }
    {
        zyp_display::SliceCache none(0);
        std::printf("scrolling, uncached (a budget of one slice, each read when asked): %.3f ms a slice\n",
                    Scroll(none, slices));
    }
    std::printf("peak resident memory: %ld MiB (%ld MiB before opening)\n", PeakMib(), before);
    std::error_code error;
    fs::remove_all(folder, error);
    return 0;
}
