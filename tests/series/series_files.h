// Slices of a series written as DICOM files, each image filled with one
// value so a test can tell which slice it is.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace series_test {

struct SliceFile {
    std::string seriesUid;
    std::string seriesNumber;                          // IS text; empty: not written
    std::optional<int> instance;                       // Instance Number
    std::optional<std::array<double, 3>> position;     // Image Position (Patient)
    std::array<double, 6> orientation = {1, 0, 0, 0, 1, 0};
    int value = 0;                                     // every pixel's stored value
    int frames = 1;
};

// A 4 x 4 16-bit CT slice; frame f of a multi-frame one holds value + f.
// True on success.
bool WriteSliceFile(const std::filesystem::path& path, const SliceFile& slice);

// A scratch folder removed when the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace series_test
