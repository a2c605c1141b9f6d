#include "files/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace zyp_display {

unsigned long CurrentProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* reason)
{
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace zyp_display
