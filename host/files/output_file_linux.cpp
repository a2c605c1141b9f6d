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

MoveResult MoveIntoPlace(const std::string& from, const std::string& to, bool replace, std::string* reason)
{
    if (replace) {
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            *reason = std::strerror(errno);
            return MoveResult::Failed;
        }
        return MoveResult::Moved;
    }
    // A hard link is made only where no file is: the one step that cannot
    // replace. The temporary name is then removed by the caller or here.
    if (::link(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            return MoveResult::TargetExists;
        }
        *reason = std::strerror(error);
        return MoveResult::Failed;
    }
    std::remove(from.c_str());
    return MoveResult::Moved;
}

}  // namespace zyp_display
