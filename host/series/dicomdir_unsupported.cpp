// DICOMDIR reading of a build without DCMTK: refused, saying why.
#include "series/dicomdir.h"
#include "tool_error.h"

namespace zyp_display {

std::vector<std::string> ReadDicomdir(const std::string& path, std::size_t* refused)
{
    *refused = 0;
    throw ToolError(ExitCode::BadInput, path + ": DICOMDIR input is not supported in this build");
}

}  // namespace zyp_display
