/*
 * Copies the arguments after the program name, bytes unchanged, into strings.
 */
#include "program_arguments.h"

namespace zyp_display {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace zyp_display
