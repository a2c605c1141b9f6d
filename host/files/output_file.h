// Output files that appear whole or not at all: written under a temporary
// name beside the target, then moved over it.
#pragma once

#include <string>
#include <vector>

namespace zyp_display {

// Throws ToolError (OutputFailed) "path: cannot write <what> (reason)".
void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, const std::string& what);

// Per platform (output_file_*.cpp).
unsigned long CurrentProcessId();
// Moves from over to, replacing a file there; false with the reason when it cannot.
bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* reason);

}  // namespace zyp_display
