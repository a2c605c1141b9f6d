// Prints one line per call of a fixed set of calls through the COM interfaces.
// Built for Linux and for Windows; the two outputs must be identical.
#include <cstdio>

#include "digest_calls.h"

namespace {

// Objects made the way the COM runtime makes them: the class's factory, then
// CreateInstance on it.
HRESULT CreateThroughFactory(const CLSID& clsid, const IID& iid, void** object)
{
    *object = nullptr;
    void* factoryObject = nullptr;
    HRESULT hr = DllGetClassObject(clsid, IID_IClassFactory, &factoryObject);
    if (FAILED(hr)) return hr;
    auto* factory = static_cast<IClassFactory*>(factoryObject);
    hr = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    return hr;
}

}  // namespace

int main()
{
    const int failures = ZYP_image::digest::RunDigestCalls(&CreateThroughFactory, stdout);
    if (failures != 0) std::fprintf(stderr, "zyp-digest: %d failed calls\n", failures);
    return failures == 0 ? 0 : 1;
}
