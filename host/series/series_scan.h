// Inputs as users have them (files, folders searched recursively, DICOMDIRs)
// read header by header into series: files grouped by Series Instance UID,
// each series in slice order, a multi-frame file a series of its own frames,
// a PGM or PPM file a series of one image. Files that are no image or cannot
// be read are skipped and counted, never fatal. The scan runs in steps, so
// a host shows the first slice while the rest of a folder is still read.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "series/slice_order.h"

namespace zyp_display {

struct ScanCounts {
    std::size_t found = 0;       // files listed so far
    std::size_t read = 0;        // of them read
    std::size_t images = 0;      // files that gave slices
    std::size_t nonImage = 0;    // DICOM without pixel data (reports, DICOMDIRs in folders)
    std::size_t unreadable = 0;  // neither DICOM nor PGM/PPM, missing, or sizes refused
    std::size_t duplicates = 0;  // the same file, or the same SOP Instance UID, again
    bool listing = true;         // folders still being searched: found may grow
    bool done = false;
};

struct Series {
    // Series Instance UID; "file:" and the path for a multi-frame, PGM or PPM
    // file; "folder:" and the folder for DICOM files that name no series.
    std::string key;
    std::optional<std::int32_t> number;  // Series Number
    std::string description;             // made safe for display
    std::string modality;
    std::vector<Slice> slices;
    SliceOrder order = SliceOrder::FileName;
    // The list's line: number, modality, description, slice count.
    std::string Label() const;
};

// True when the inputs are one file that is not a DICOMDIR (or one that does
// not exist): the hosts read it as the one image file it is, with its
// frames, and name its errors as the reader does.
bool IsOneImageFile(const std::vector<std::string>& inputs);

// Frames a multi-frame file may give; more are refused as a broken header.
inline constexpr std::int32_t kMaxFramesPerFile = 100000;

class SeriesScan {
public:
    explicit SeriesScan(std::vector<std::string> inputs);

    // Lists and reads files until the budget is spent; false once all are read.
    bool Step(std::chrono::steady_clock::duration budget);
    // Reads to the end; progress is called at most every 100 ms and at the end.
    void Finish(const std::function<void(const ScanCounts&)>& progress = {});

    bool done() const { return counts_.done; }
    const ScanCounts& counts() const { return counts_; }
    // In list order: by Series Number (those without one last), then key.
    const std::vector<Series>& series() const { return series_; }
    // Grows whenever series() changes.
    std::uint64_t revision() const { return revision_; }
    // The first messages about skipped files.
    const std::vector<std::string>& problems() const { return problems_; }
    // One line: files, series, and what was skipped.
    std::string Summary() const;

    // Index in series() of the series with this key, or -1.
    int FindSeries(const std::string& key) const;

private:
    void ListSome(std::size_t entries);
    void ReadFile(const std::string& path);
    void Skip(std::size_t* counter, const std::string& message);
    void AddSlices(const std::string& key, std::vector<Slice> slices, bool ownSeries);
    void Publish();

    std::deque<std::string> inputs_;
    std::optional<std::filesystem::recursive_directory_iterator> walk_;
    std::deque<std::string> pending_;
    std::set<std::string> seen_;
    std::set<std::string> instances_;
    std::map<std::string, Series> building_;
    std::set<std::string> dirty_;
    std::vector<Series> series_;
    ScanCounts counts_;
    std::uint64_t revision_ = 0;
    std::vector<std::string> problems_;
};

}  // namespace zyp_display
