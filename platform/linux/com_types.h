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

// One atomic compare-and-swap: stores exchange when *destination equals comparand;
// returns the value found there before.
inline LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand)
{
    LONG seen = comparand;
    __atomic_compare_exchange_n(destination, &seen, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return seen;
}
