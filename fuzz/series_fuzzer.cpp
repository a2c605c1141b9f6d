// Series grouping and slice order over a folder of small generated headers:
// series, instance and SOP instance UIDs from small sets (so files share and
// repeat them), series and instance numbers, positions and orientations from
// a table of edge values, several frames. The scan must count every file
// once, give each series its slices and keep its list order, and the slice
// order must be a strict order: sorting what it sorted changes nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/oflog/oflog.h>

#include "series/series_scan.h"
#include "series/slice_order.h"
#include "fuzz_check.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxFiles = 12;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Coordinates as files have them and as they break.
const char* const kNumbers[] = {"0", "1", "-1", "2.5", "-120.25", "1e-7", "0.0000001", "1e12", "-1e300", "1e308",
                                "100", "-100.5", "0.7071067811865476", "3", "nan", "inf", "", "1.0000001"};
const char* const kSeries[] = {"1.2.3.1", "1.2.3.2", "1.2.3.3", ""};
const char* const kNames[] = {"IM1", "IM2", "IM10", "im02", "slice", "a/IM3", "b/IM1", "9", "IM0001", "x.dcm"};

std::string Number(Input& in)
{
    return kNumbers[in.Byte() % std::size(kNumbers)];
}

std::string Numbers(Input& in, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i ? "\\" : "") + Number(in);
    }
    return text;
}

// The run's scratch folder, removed when the run ends.
struct ScratchFolder {
    fs::path path = fs::temp_directory_path() / ("series-fuzz-" + std::to_string(::getpid()));
    ScratchFolder() { OFLog::configure(OFLogger::FATAL_LOG_LEVEL); }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& Folder()
{
    static const ScratchFolder folder;
    return folder.path;
}

// Writes one file from the input; its bytes decide each attribute.
void WriteFile(Input& in, const fs::path& path)
{
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    const std::uint8_t present = in.Byte();
    data->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    data->putAndInsertString(DCM_SOPInstanceUID, ("1.2.4." + std::to_string(in.Byte() % 16)).c_str());
    data->putAndInsertString(DCM_Modality, "CT");
    const char* series = kSeries[in.Byte() % std::size(kSeries)];
    if (*series != '\0') {
        data->putAndInsertString(DCM_SeriesInstanceUID, series);
    }
    if (present & 1) {
        data->putAndInsertString(DCM_SeriesNumber, std::to_string(static_cast<int>(in.Byte()) - 10).c_str());
    }
    if (present & 2) {
        const std::int32_t number = static_cast<std::int32_t>(in.Byte() | in.Byte() << 8 | in.Byte() << 16 |
                                                              static_cast<std::uint32_t>(in.Byte()) << 24);
        data->putAndInsertString(DCM_InstanceNumber, std::to_string(number).c_str());
    }
    if (present & 4) {
        data->putAndInsertString(DCM_ImagePositionPatient, Numbers(in, 3).c_str());
    }
    if (present & 8) {
        data->putAndInsertString(DCM_ImageOrientationPatient, Numbers(in, 6).c_str());
    }
    int frames = 1;
    if (present & 16) {
        frames = 1 + in.Byte() % 3;
        data->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    }
    data->putAndInsertUint16(DCM_Rows, 2);
    data->putAndInsertUint16(DCM_Columns, 2);
    data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data->putAndInsertUint16(DCM_BitsAllocated, 8);
    data->putAndInsertUint16(DCM_BitsStored, 8);
    data->putAndInsertUint16(DCM_HighBit, 7);
    data->putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (!(present & 32)) {
        const std::vector<Uint8> pixels(4 * static_cast<std::size_t>(frames), 7);
        data->putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    }
    fs::create_directories(path.parent_path());
    file.saveFile(path.c_str(), EXS_LittleEndianExplicit);
}

void CheckSliceOrder(const std::vector<zyp_display::Slice>& sorted)
{
    // Sorting the sorted slices again keeps them as they are.
    std::vector<zyp_display::Slice> again = sorted;
    zyp_display::SortSlices(again);
    FUZZ_CHECK(again.size() == sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        FUZZ_CHECK(again[i].key == sorted[i].key);
    }
    // Names: a strict order.
    for (const auto& a : sorted) {
        FUZZ_CHECK(!zyp_display::NaturalLess(a.key.path, a.key.path));
        for (const auto& b : sorted) {
            FUZZ_CHECK(!(zyp_display::NaturalLess(a.key.path, b.key.path) &&
                           zyp_display::NaturalLess(b.key.path, a.key.path)));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const fs::path& folder = Folder();
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::set<std::string> names;
    for (int i = 0; i < kMaxFiles && !in.empty(); ++i) {
        std::string name = kNames[in.Byte() % std::size(kNames)];
        if (in.Byte() % 4 == 0) {
            name += std::to_string(i);
        }
        if (names.insert(name).second) {
            WriteFile(in, folder / name);
        }
    }

    zyp_display::SeriesScan scan({folder.string()});
    scan.Finish();
    const zyp_display::ScanCounts& counts = scan.counts();
    FUZZ_CHECK(counts.done && !counts.listing);
    FUZZ_CHECK(counts.found == names.size() && counts.read == counts.found);
    FUZZ_CHECK(counts.images + counts.nonImage + counts.unreadable + counts.duplicates == counts.read);

    std::set<std::string> keys;
    std::size_t slices = 0;
    const std::vector<zyp_display::Series>& series = scan.series();
    for (std::size_t i = 0; i < series.size(); ++i) {
        const zyp_display::Series& s = series[i];
        FUZZ_CHECK(!s.slices.empty() && keys.insert(s.key).second && !s.Label().empty());
        slices += s.slices.size();
        if (i > 0) {
            // By Series Number, those without one last, then by key (digits as numbers).
            const zyp_display::Series& p = series[i - 1];
            FUZZ_CHECK(p.number || !s.number);
            if (p.number.has_value() == s.number.has_value() && (!p.number || *p.number == *s.number)) {
                FUZZ_CHECK(!zyp_display::NaturalLess(s.key, p.key));
            } else if (p.number && s.number) {
                FUZZ_CHECK(*p.number < *s.number);
            }
        }
        if (s.order != zyp_display::SliceOrder::Frames) {
            CheckSliceOrder(s.slices);
        }
    }
    FUZZ_CHECK(slices >= counts.images);
    return 0;
}
