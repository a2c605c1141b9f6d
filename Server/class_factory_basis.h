// The part of a class factory that every pixel format shares.
#pragma once

#include "platform/com_platform.h"

namespace ZYP_image {

class TgbFactoryBasis : public IClassFactory {
public:
    TgbFactoryBasis() = default;
    TgbFactoryBasis(const TgbFactoryBasis&) = delete;
    TgbFactoryBasis& operator=(const TgbFactoryBasis&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override = 0;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

    virtual ~TgbFactoryBasis() = default;

protected:
    // Checks shared by every format's CreateInstance; S_OK lets creation go ahead.
    static HRESULT CheckCreateArguments(IUnknown* pUnkOuter, const IID* riid, void** ppv);

private:
    volatile LONG refCount = 1;
};

}  // namespace ZYP_image
