// Module-wide state of the loaded library: its own handle and the two counters
// that decide whether it may be unloaded.
#pragma once

#include "platform/com_platform.h"

namespace ZYP_image {

// Recorded by DllEntryPoint at process attach; used to find the library's own path.
extern HMODULE moduleHandle;
// Live component objects of all four classes.
extern volatile LONG objectCount;
// Server locks taken through IClassFactory::LockServer.
extern volatile LONG lockCount;

}  // namespace ZYP_image
