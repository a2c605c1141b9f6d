// What DCMTK would build from a DICOM file, counted before it reads it:
// DCMTK inflates a deflated data set whole and makes an object of every
// item and fragment (some 200 bytes each), so a small file can ask for much
// memory.
#pragma once

#include <cstdint>
#include <string>

namespace zyp_display {

struct DicomPrescan {
    std::uint64_t inflatedBytes = 0;  // the deflated data set once inflated; 0 when not deflated
    std::uint64_t items = 0;          // item tags (sequence items, fragments), either byte order
};

// Reads the file at path once, inflating a deflated data set as it goes (the
// meta information names its transfer syntax), and stops once the inflated
// bytes pass inflatedStop or the items itemStop. A stream that breaks off
// ends the count; DCMTK reports the damage when it reads the file.
DicomPrescan PrescanDicom(const std::string& path, std::uint64_t inflatedStop, std::uint64_t itemStop);

}  // namespace zyp_display
