// The COM runtime's text form of a CLSID, in memory that CoTaskMemFree releases.
#include <cstdio>
#include <cstdlib>

#include "platform/com_platform.h"

extern "C" {

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz)
{
    if (ZYP_image::IsNullAddress(lplpsz)) return E_INVALIDARG;
    *lplpsz = nullptr;
    // *lplpsz is null by now, so every failure from here on leaves a pointer that CoTaskMemFree
    // accepts.
    if (ZYP_image::IsNullAddress(&rclsid)) return E_INVALIDARG;

    // Two braces, four hyphens and 32 hex digits make 38 characters, so with the NUL 39 bytes are
    // used.
    char narrow[40];
    const int length = std::snprintf(narrow, sizeof(narrow), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                                     static_cast<unsigned>(rclsid.Data1), static_cast<unsigned>(rclsid.Data2),
                                     static_cast<unsigned>(rclsid.Data3), rclsid.Data4[0], rclsid.Data4[1],
                                     rclsid.Data4[2], rclsid.Data4[3], rclsid.Data4[4], rclsid.Data4[5],
                                     rclsid.Data4[6], rclsid.Data4[7]);
    if (length != 38) return E_UNEXPECTED;

    auto* wide = static_cast<OLECHAR*>(std::malloc(sizeof(OLECHAR) * 39));
    if (wide == nullptr) return E_OUTOFMEMORY;
    // The loop includes index length, so the NUL is copied as the 39th element; the text is plain
    // ASCII, so a cast widens it.
    for (int i = 0; i <= length; ++i) wide[i] = static_cast<OLECHAR>(narrow[i]);
    *lplpsz = wide;
    return S_OK;
}

void CoTaskMemFree(LPVOID pv) { std::free(pv); }

}  // extern "C"
