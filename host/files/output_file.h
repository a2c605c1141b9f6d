// Output files that appear whole or not at all: written under a temporary
// name beside the target, then moved over it.
#pragma once

#include <string>
#include <vector>

namespace zyp_display {

// Throws ToolError (OutputFailed) "path: cannot write <what> (reason)".
void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, const std::string& what);
// The same, but a file already at path is never replaced: false then.
bool WriteNewFile(const std::string& path, const std::vector<unsigned char>& bytes, const std::string& what);

// Per platform (output_file_*.cpp).
unsigned long CurrentProcessId();
enum class MoveResult { Moved, TargetExists, Failed };
// Moves from to to, replacing a file there only when replace is set; the
// reason is filled on Failed.
MoveResult MoveIntoPlace(const std::string& from, const std::string& to, bool replace, std::string* reason);

}  // namespace zyp_display
