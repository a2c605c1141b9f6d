// A program's arguments after its name, as UTF-8 on every platform (see
// files/file_names.h).
#pragma once

#include <string>
#include <vector>

namespace zyp_display {

std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace zyp_display
