// The one header that knows which platform the library is built for. Everything
// else includes this and uses the same COM names on both platforms.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <unknwn.h>
#include <olectl.h>
#include "ZYPDynamicOperations.h"
#else
#include "platform/linux/com_types.h"
#include "platform/linux/system_services.h"
#endif

#include <cstring>

namespace ZYP_image {

// GUIDs are compared over all 16 bytes, never field by field.
inline bool GuidEquals(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// COM callers may pass a null REFIID. Reading the address through a volatile
// keeps the compiler from folding the test away.
inline bool IsNullAddress(const void* address)
{
    const void* volatile seen = address;
    return seen == nullptr;
}

}  // namespace ZYP_image

static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");
static_assert(sizeof(RECT) == 16, "RECT must be four int32");
static_assert(sizeof(HRESULT) == 4, "HRESULT must be 32 bits");
static_assert(sizeof(LONG) == 4, "LONG must be 32 bits");
