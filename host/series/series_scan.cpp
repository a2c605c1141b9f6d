/*
 * Turns a list of inputs into sorted series, a slice of work at a time. ListSome expands folders
 * and DICOMDIRs into pending_, ReadFile takes paths from there and reads them, and AddSlices
 * collects the results in building_ under a series key. Publish then sorts the changed series and
 * copies everything to series_, the list that callers see. Step drives these in turn within a time
 * budget, and Finish repeats Step to the end. Files that give no slices only raise a counter in
 * counts_, some with a message as well.
 */
#include "series/series_scan.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "files/file_names.h"
#include "reading/dicom_attributes.h"
#include "reading/image_file.h"
#include "reading/pnm_reader.h"
#include "series/dicomdir.h"
#include "tool_error.h"

namespace zyp_display {
namespace {

// Bounds the messages kept, not the counting: the counters go on rising after the twentieth
// problem.
constexpr std::size_t kMaxProblems = 20;
// Directory entries listed per step between file reads: listing is cheap,
// and the first file is read without waiting for a whole tree.
constexpr std::size_t kListPerStep = 2000;

// Bytes a slice takes in the library's layout.
std::uint64_t LibraryBytes(const DicomAttributes& a)
{
    // Negative dimensions become 0 first; converted to unsigned as they are, they would turn into
    // huge sizes. A 512 by 512 slice with 16 bits allocated gives 524288 bytes.
    const std::uint64_t pixels = std::uint64_t(std::max(a.rows, 0)) * std::uint64_t(std::max(a.columns, 0));
    if (a.samplesPerPixel >= 3) {
        return pixels * 3;
    }
    return pixels * (a.bitsAllocated > 8 ? 2 : 1);
}

}  // namespace

bool IsOneImageFile(const std::vector<std::string>& inputs)
{
    std::error_code error;
    // is_directory gives false for a path that does not exist, so a mistyped name still counts as
    // one image file.
    return inputs.size() == 1 && !std::filesystem::is_directory(FilePath(inputs[0]), error) &&
           !IsDicomdirName(inputs[0]);
}

// A full label reads like "3 CT Chest (40 slices, 1 gap)"; a series without a number starts with
// "-".
std::string Series::Label() const
{
    std::string text = number ? std::to_string(*number) : std::string("-");
    if (!modality.empty()) {
        text += " " + modality;
    }
    if (!description.empty()) {
        text += " " + description;
    }
    text += " (" + std::to_string(slices.size()) + (slices.size() == 1 ? " slice" : " slices");
    if (gaps > 0) {
        text += ", " + std::to_string(gaps) + (gaps == 1 ? " gap" : " gaps");
    }
    return text + ")";
}

SeriesScan::SeriesScan(std::vector<std::string> inputs) : inputs_(inputs.begin(), inputs.end())
{
    // With nothing to scan the object starts out done, so Step returns false at once and the
    // revision stays 0.
    if (inputs_.empty()) {
        counts_.listing = false;
        counts_.done = true;
    }
}

// counter points at the member of counts_ that fits the reason for skipping.
void SeriesScan::Skip(std::size_t* counter, const std::string& message)
{
    ++*counter;
    if (problems_.size() < kMaxProblems) {
        problems_.push_back(message);
    }
}

// Each directory entry or input costs one of the entries, and walk_ keeps its place between calls,
// so a large tree is listed over many steps. A folder being walked is finished before the next
// input is taken, which keeps the order of the inputs.
void SeriesScan::ListSome(std::size_t entries)
{
    std::error_code error;
    while (entries > 0) {
        if (walk_) {
            if (*walk_ == std::filesystem::recursive_directory_iterator()) {
                walk_.reset();
                continue;
            }
            const std::filesystem::directory_entry& entry = **walk_;
            // Links to folders are not followed (no loops); to files they are.
            if (entry.is_regular_file(error)) {
                // A DICOMDIR met inside a folder is queued like other files and its references are
                // not followed; only one given as an input is expanded.
                pending_.push_back(Utf8Name(entry.path()));
                ++counts_.found;
            }
            --entries;
            // The entry above refers into the iterator, so its path must be queued before this
            // moves on.
            walk_->increment(error);
            if (error) {
                Skip(&counts_.unreadable, "a folder cannot be read further: " + error.message());
                walk_.reset();
            }
            continue;
        }
        // Listing ends only when a call finds no walk and no input left while it still has entries
        // to spend.
        if (inputs_.empty()) {
            counts_.listing = false;
            return;
        }
        const std::string input = inputs_.front();
        inputs_.pop_front();
        --entries;
        if (std::filesystem::is_directory(FilePath(input), error)) {
            walk_.emplace(FilePath(input), std::filesystem::directory_options::skip_permission_denied, error);
            if (error) {
                Skip(&counts_.unreadable, input + ": cannot read the folder: " + error.message());
                walk_.reset();
            }
        } else if (IsDicomdirName(input) && std::filesystem::is_regular_file(FilePath(input), error)) {
            // References are fetched in full before the first is queued, so a DICOMDIR that fails
            // adds no files, just one unreadable count.
            try {
                std::size_t refused = 0;
                for (std::string& file : ReadDicomdir(input, &refused)) {
                    pending_.push_back(std::move(file));
                    ++counts_.found;
                }
                if (refused > 0) {
                    // Skip adds the last one itself: 3 refused references give 2 here and 1 there,
                    // with a single message.
                    counts_.unreadable += refused - 1;
                    Skip(&counts_.unreadable, input + ": " + std::to_string(refused) +
                                                  " references outside its folder left out");
                }
            } catch (const ToolError& failure) {
                Skip(&counts_.unreadable, failure.what());
            }
        } else {
            // Missing paths are queued too; ReadFile reports them.
            pending_.push_back(input);
            ++counts_.found;
        }
    }
}

void SeriesScan::ReadFile(const std::string& path)
{
    ++counts_.read;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(FilePath(path), error);
    // The canonical path resolves links and "..", so a file reached by two routes is read once. If
    // it cannot be worked out, the path as given is compared instead.
    if (!seen_.insert(error ? path : Utf8Name(canonical)).second) {
        ++counts_.duplicates;
        return;
    }
    // Checked before opening, because opening something like a named pipe could block the scan.
    if (!std::filesystem::is_regular_file(FilePath(path), error)) {
        Skip(&counts_.unreadable, path + (std::filesystem::exists(FilePath(path), error) ? ": not a regular file"
                                                                                  : ": cannot open: no such file"));
        return;
    }
    // Two bytes are enough to tell a PNM file from the rest, which goes to the DICOM reader.
    std::vector<unsigned char> head(2, 0);
    {
        std::ifstream in(FilePath(path), std::ios::binary);
        in.read(reinterpret_cast<char*>(head.data()), 2);
        if (in.gcount() < 2) {
            Skip(&counts_.unreadable, path + ": empty or unreadable");
            return;
        }
    }
    if (LooksLikePnm(head)) {
        try {
            const ImageFile file(path);
            // The image is decoded here just to learn its size and to prove it readable; the
            // pixels are dropped again. The slice's attributes stay null, which AddSlices takes as
            // the sign to name the series after the file.
            const SourceImage image = file.Frame(1);
            Slice slice;
            slice.key = {path, 1};
            slice.expectedBytes = image.pixels.size();
            ++counts_.images;
            AddSlices("file:" + path, {slice}, true);
        } catch (const ToolError& failure) {
            Skip(&counts_.unreadable, failure.what());
        }
        return;
    }
    std::shared_ptr<const DicomAttributes> attributes;
    try {
        attributes = std::make_shared<const DicomAttributes>(ReadDicomAttributes(path));
    } catch (const ToolError& failure) {
        Skip(&counts_.unreadable, failure.what());
        return;
    }
    const DicomAttributes& a = *attributes;
    if (!a.hasPixelData) {
        Skip(&counts_.nonImage, path + ": no image (" + (a.modality.empty() ? "no pixel data" : a.modality) + ")");
        return;
    }
    if (StoredFrameBytes(a) == 0) {
        Skip(&counts_.unreadable, path + ": no usable image size");
        return;
    }
    const std::string problem = SizeProblem(a);
    // The frame limit also bounds the vector of slices made below. When both checks fail, the size
    // problem is the one reported.
    if (!problem.empty() || a.numberOfFrames > kMaxFramesPerFile) {
        Skip(&counts_.unreadable,
             path + ": " + (problem.empty() ? std::to_string(a.numberOfFrames) + " frames is more than taken" : problem));
        return;
    }
    // Recorded only after the checks above, so a refused file does not make a usable copy with the
    // same UID count as a duplicate.
    if (!a.sopInstanceUid.empty() && !instances_.insert(a.sopInstanceUid).second) {
        ++counts_.duplicates;
        return;
    }
    ++counts_.images;
    const std::uint64_t bytes = LibraryBytes(a);
    // A multi-frame file becomes its own series even when its Series Instance UID matches other
    // files. Its frames share one attributes object and are numbered from 1.
    if (a.numberOfFrames > 1) {
        std::vector<Slice> frames(static_cast<std::size_t>(a.numberOfFrames));
        for (std::int32_t f = 0; f < a.numberOfFrames; ++f) {
            frames[static_cast<std::size_t>(f)] = {{path, f + 1}, attributes, bytes};
        }
        AddSlices("file:" + path, std::move(frames), true);
        return;
    }
    // Files without a series UID are grouped by folder, so unrelated ones in different folders
    // stay apart.
    const std::string key = !a.seriesInstanceUid.empty()
                                ? a.seriesInstanceUid
                                : "folder:" + Utf8Name(FilePath(path).parent_path());
    AddSlices(key, {Slice{{path, 1}, attributes, bytes}}, false);
}

// slices must not be empty, as the first one is read to describe a new series. The first file seen
// under a key settles number, description and modality; later files only add slices.
void SeriesScan::AddSlices(const std::string& key, std::vector<Slice> slices, bool ownSeries)
{
    auto [at, added] = building_.try_emplace(key);
    Series& series = at->second;
    if (added) {
        series.key = key;
        const DicomAttributes* a = slices.front().attributes.get();
        if (a != nullptr) {
            series.number = a->seriesNumber;
            series.description = a->seriesDescription;
            series.modality = a->modality;
        }
        if (a == nullptr || (ownSeries && series.description.empty())) {
            series.description = SafeDisplayText(Utf8Name(FilePath(slices.front().key.path).filename()));
        }
        // FileName is provisional: Publish replaces it with the order SortSlices settles on.
        // Frames is final and keeps the file's own frame order.
        series.order = ownSeries ? SliceOrder::Frames : SliceOrder::FileName;
    }
    for (Slice& slice : slices) {
        series.slices.push_back(std::move(slice));
    }
    dirty_.insert(key);
}

// Sorts only the series changed since the last call but rebuilds the whole list, so references and
// indices taken from series() do not outlive it. Callers can find a series again by its key.
// Without changes the revision stays as it is.
void SeriesScan::Publish()
{
    if (dirty_.empty()) {
        return;
    }
    for (const std::string& key : dirty_) {
        Series& series = building_.at(key);
        if (series.order != SliceOrder::Frames) {
            series.order = SortSlices(series.slices);
            series.gaps = series.order == SliceOrder::Position ? PositionGaps(series.slices) : 0;
        }
    }
    dirty_.clear();
    series_.clear();
    series_.reserve(building_.size());
    for (const auto& entry : building_) {
        series_.push_back(entry.second);
    }
    // Series numbers 2, 10 and none come out in that order; equal numbers, and series without one,
    // fall back to the key.
    std::stable_sort(series_.begin(), series_.end(), [](const Series& a, const Series& b) {
        if (a.number.has_value() != b.number.has_value()) {
            return a.number.has_value();
        }
        if (a.number && *a.number != *b.number) {
            return *a.number < *b.number;
        }
        return NaturalLess(a.key, b.key);
    });
    ++revision_;
}

bool SeriesScan::Step(std::chrono::steady_clock::duration budget)
{
    if (counts_.done) {
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + budget;
    // One batch is listed even while files are waiting, so the found count keeps growing during
    // reading.
    if (counts_.listing) {
        ListSome(kListPerStep);
    }
    do {
        if (pending_.empty()) {
            if (!counts_.listing) {
                break;
            }
            ListSome(kListPerStep);
            // In a do-while this jumps to the time check, so listing alone cannot overrun the
            // budget without end.
            continue;
        }
        const std::string path = std::move(pending_.front());
        pending_.pop_front();
        ReadFile(path);
        // The first image is published at once, so a host can show it.
        if (series_.empty() && !building_.empty()) {
            break;
        }
    } while (std::chrono::steady_clock::now() < end);
    // Both are needed: an empty queue may fill again while folders are still being listed.
    counts_.done = !counts_.listing && pending_.empty();
    Publish();
    return !counts_.done;
}

// progress gets one last call with the final counts, even if the scan was already done.
void SeriesScan::Finish(const std::function<void(const ScanCounts&)>& progress)
{
    while (Step(std::chrono::milliseconds(100))) {
        if (progress) {
            progress(counts_);
        }
    }
    if (progress) {
        progress(counts_);
    }
}

// The index holds until the revision changes, since publishing can reorder the list.
int SeriesScan::FindSeries(const std::string& key) const
{
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (series_[i].key == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Kinds of skipped files with a zero count are left out, as in "12 files: 2 series, 1 duplicate
// skipped".
std::string SeriesScan::Summary() const
{
    auto plural = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = plural(counts_.read, "file", "files") + ": " + plural(series_.size(), "series", "series");
    if (counts_.nonImage > 0) {
        text += ", " + plural(counts_.nonImage, "non-image file", "non-image files") + " skipped";
    }
    if (counts_.unreadable > 0) {
        text += ", " + plural(counts_.unreadable, "unreadable file", "unreadable files") + " skipped";
    }
    if (counts_.duplicates > 0) {
        text += ", " + plural(counts_.duplicates, "duplicate", "duplicates") + " skipped";
    }
    return text;
}

}  // namespace zyp_display
