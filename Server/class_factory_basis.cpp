/*
 * Supplies what the class factories have in common: interface lookup, reference counting, server
 * locking and argument checks, with object creation left to the derived template. A factory starts
 * with one reference and deletes itself on the last Release. lockCount is not a member, so locks
 * stay counted after the factory that took them is gone.
 */
#include "Server/class_factory_basis.h"

#include "Server/module_state.h"

namespace ZYP_image {

HRESULT STDMETHODCALLTYPE TgbFactoryBasis::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    if (IsNullAddress(&riid)) {
        *ppv = nullptr;
        return E_INVALIDARG;
    }
    if (GuidEquals(riid, IID_IUnknown) || GuidEquals(riid, IID_IClassFactory)) {
        IClassFactory* self = this;
        *ppv = self;
        self->AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TgbFactoryBasis::AddRef()
{
    return static_cast<ULONG>(InterlockedExchangeAdd(&refCount, 1)) + 1u;
}

ULONG STDMETHODCALLTYPE TgbFactoryBasis::Release()
{
    // The interlocked call returns the count from before the change: a count of 1 gives 1 - 1 = 0,
    // and the object goes.
    const ULONG remaining = static_cast<ULONG>(InterlockedExchangeAdd(&refCount, -1)) - 1u;
    if (remaining != 0) return remaining;
    delete this;
    return 0;
}

HRESULT STDMETHODCALLTYPE TgbFactoryBasis::LockServer(BOOL fLock)
{
    if (fLock != 0) {
        InterlockedExchangeAdd(&lockCount, 1);
        return S_OK;
    }
    // Test and decrement in one step, so concurrent unlocks never take the count below zero.
    LONG seen = InterlockedExchangeAdd(&lockCount, 0);
    while (seen != 0) {
        // Writes only if the count still equals seen. If seen is 2 but another thread has made it
        // 1, nothing is stored and the loop retries with 1.
        const LONG before = InterlockedCompareExchange(&lockCount, seen - 1, seen);
        if (before == seen) break;
        seen = before;
    }
    return S_OK;
}

HRESULT TgbFactoryBasis::CheckCreateArguments(IUnknown* pUnkOuter, const IID* riid, void** ppv)
{
    // Aggregation is refused before anything else, leaving the out pointer as it was.
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    if (ppv == nullptr) return E_POINTER;
    if (IsNullAddress(riid)) {
        *ppv = nullptr;
        return E_INVALIDARG;
    }
    return S_OK;
}

}  // namespace ZYP_image
