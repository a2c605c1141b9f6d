// A DICOMDIR: the index file of a DICOM medium, naming its files by path
// components relative to the DICOMDIR's folder.
#pragma once

#include <string>
#include <vector>

namespace zyp_display {

// True when the file's name is DICOMDIR (in any case), as on every medium.
bool IsDicomdirName(const std::string& path);

// The files the DICOMDIR's records refer to, in record order, as paths
// beside the DICOMDIR. References that climb out of its folder ("..") or are
// absolute are left out and counted in *refused. Throws ToolError (BadInput)
// when the file is no readable DICOMDIR.
std::vector<std::string> ReadDicomdir(const std::string& path, std::size_t* refused);

}  // namespace zyp_display
