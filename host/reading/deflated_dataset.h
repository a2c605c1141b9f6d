// The size a deflated DICOM data set inflates to, found before DCMTK reads
// it: DCMTK inflates the whole data set into memory, however far it goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zyp_display {

// Bytes the data set of the DICOM file at path inflates to, counted without
// keeping them, and no more than stop + 1 of them. nullopt when the file's
// meta information does not name the deflated transfer syntax (or the file
// has none: DCMTK then reads it as it is). A stream that breaks off ends the
// count; DCMTK reports the damage when it reads the file.
std::optional<std::uint64_t> InflatedDatasetBytes(const std::string& path, std::uint64_t stop);

}  // namespace zyp_display
