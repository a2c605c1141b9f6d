// The loader's entry callback. The exported entry points are declared in the
// public header.
#pragma once

#include "platform/com_platform.h"

namespace ZYP_image {

// Records the module handle at process attach (reason 1); true for every reason.
BOOL STDAPICALLTYPE DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved);

}  // namespace ZYP_image
