// Stand-in for what the Windows headers provide to the server itself. The base
// types a host also needs are in the public header; this adds the server-only part.
#pragma once

#include "ZYPDynamicOperations.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// One atomic read-modify-write; returns the value before the addition, wrapping on overflow.
inline LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value)
{
    return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
