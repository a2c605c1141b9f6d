// The order of a series' slices as common viewers give it: along the normal
// of Image Orientation (Patient) by Image Position (Patient) when every slice
// has both, else by Instance Number when every slice has one, else by file
// name (numbers in names compared as numbers).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reading/dicom_attributes.h"

namespace zyp_display {

// One slice: a file, and a frame of it (1-based; 1 for single-frame files).
struct SliceKey {
    std::string path;
    std::int32_t frame = 1;
    bool operator==(const SliceKey& other) const { return frame == other.frame && path == other.path; }
};

struct Slice {
    SliceKey key;
    // The file's header; null for PGM and PPM files.
    std::shared_ptr<const DicomAttributes> attributes;
    // Bytes the slice is expected to take decoded, for the cache's read-ahead.
    std::uint64_t expectedBytes = 0;
};

enum class SliceOrder { Position, InstanceNumber, FileName, Frames };
const char* SliceOrderName(SliceOrder order);

// Sorts slices of one series of single-frame files; returns the rule used.
SliceOrder SortSlices(std::vector<Slice>& slices);

// Names compared with runs of digits as numbers: "IM2" before "IM10".
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace zyp_display
