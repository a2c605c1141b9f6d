// The component object: one COM object carrying all seven interfaces of one
// pixel format, with a single identity and a single reference count.
#pragma once

#include "Server/com_wrappers.h"
#include "Server/module_state.h"
#include "platform/com_platform.h"
#include "platform/worker_pool.h"

namespace ZYP_image {

template <int N>
class TgbComponent : public TgbComZoom<N>,
                     public TgbComRotate<N>,
                     public TgbComWindowLevel<N>,
                     public TgbComMagnifier<N>,
                     public TgbComFlipVertical<N>,
                     public TgbComFlipHorizontal<N>,
                     public TgbComBicubicZoom<N> {
public:
    // The bases are built first, in declaration order; only a complete object
    // is counted as live.
    TgbComponent() { InterlockedExchangeAdd(&objectCount, 1); }

    // One implementation for all seven interfaces.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) return E_POINTER;
        if (IsNullAddress(&riid)) {
            *ppv = nullptr;
            return E_INVALIDARG;
        }
        IUnknown* found = nullptr;
        if (GuidEquals(riid, IID_IUnknown) || GuidEquals(riid, IID_IZoom)) {
            found = static_cast<IZoom*>(this);
        } else if (GuidEquals(riid, IID_IRotate)) {
            found = static_cast<IRotate*>(this);
        } else if (GuidEquals(riid, IID_IWindowLevel)) {
            found = static_cast<IWindowLevel*>(this);
        } else if (GuidEquals(riid, IID_IMagnifier)) {
            found = static_cast<IMagnifier*>(this);
        } else if (GuidEquals(riid, IID_IFlipVertical)) {
            found = static_cast<IFlipVertical*>(this);
        } else if (GuidEquals(riid, IID_IFlipHorizontal)) {
            found = static_cast<IFlipHorizontal*>(this);
        } else if (GuidEquals(riid, IID_IBicubicZoom)) {
            found = static_cast<IBicubicZoom*>(this);
        }
        *ppv = found;
        if (found == nullptr) return E_NOINTERFACE;
        found->AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override
    {
        return static_cast<ULONG>(InterlockedExchangeAdd(&refCount, 1)) + 1u;
    }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG remaining = static_cast<ULONG>(InterlockedExchangeAdd(&refCount, -1)) - 1u;
        if (remaining != 0) return remaining;
        delete this;
        return 0;
    }

    // Uncounted before any operation object goes; the bases then die in reverse order.
    // The last object ends the worker threads here, on the host's thread, never in
    // the loader's unload callback, where waiting for a thread would deadlock.
    ~TgbComponent() override
    {
        if (InterlockedExchangeAdd(&objectCount, -1) == 1) StopWorkers();
    }

private:
    volatile LONG refCount = 1;
};

}  // namespace ZYP_image
