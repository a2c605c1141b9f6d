#include "Server/class_factory.h"
#include "platform/com_platform.h"

namespace ZYP_image {
namespace {

template <int N>
IClassFactory* NewFactory()
{
    try {
        return new TgbFactory<N>();
    } catch (...) {
        return nullptr;
    }
}

// A new factory for a class identifier; null for an unknown one or when it
// could not be created.
IClassFactory* FactoryFor(const CLSID& rclsid)
{
    if (GuidEquals(rclsid, CLSID_ZYP8bit)) return NewFactory<kFormat8bit>();
    if (GuidEquals(rclsid, CLSID_ZYP16bit)) return NewFactory<kFormat16bit>();
    if (GuidEquals(rclsid, CLSID_ZYP24bit)) return NewFactory<kFormat24bit>();
    if (GuidEquals(rclsid, CLSID_ZYP8bitThreeChannels)) return NewFactory<kFormat8bitThreeChannels>();
    return nullptr;
}

}  // namespace
}  // namespace ZYP_image

using namespace ZYP_image;

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (IsNullAddress(&rclsid) || IsNullAddress(&riid)) return E_INVALIDARG;

    IClassFactory* factory = FactoryFor(rclsid);
    if (factory == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    // The caller ends up holding the only reference, or none when refused.
    const HRESULT result = factory->QueryInterface(riid, ppv);
    factory->Release();
    return result;
}
