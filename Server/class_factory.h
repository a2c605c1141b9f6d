// Class factories: one template instance per pixel format, each creating
// component objects of its format.
#pragma once

#include "Server/class_factory_basis.h"
#include "Server/component.h"
#include "platform/com_platform.h"

namespace ZYP_image {

template <int N>
class TgbFactory : public TgbFactoryBasis {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override
    {
        const HRESULT checked = CheckCreateArguments(pUnkOuter, &riid, ppv);
        if (checked != S_OK) return checked;

        TgbComponent<N>* component = nullptr;
        try {
            component = new TgbComponent<N>();
        } catch (...) {
            // The half-built object has already undone itself.
            return E_OUTOFMEMORY;
        }
        // Through IZoom, the object's identity; the Release drops the creator's
        // reference, so a refused interface destroys the object here.
        IZoom* identity = component;
        const HRESULT result = identity->QueryInterface(riid, ppv);
        identity->Release();
        return result;
    }
};

}  // namespace ZYP_image
