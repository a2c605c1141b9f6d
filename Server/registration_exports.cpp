// DllRegisterServer and DllUnregisterServer: the registration unit applied to
// the four classes in class order.
#include "Server/Tools/Project/registry.h"
#include "Server/module_state.h"

namespace {

constexpr const char* kFriendlyName = "Dynamic image operations";
constexpr const char* kVersionIndependentProgID = "ZYPDynamicOperations";
constexpr const char* kProgID = "ZYPDynamicOperations.1";

const CLSID* const kClasses[] = {&ZYP_image::CLSID_ZYP8bit, &ZYP_image::CLSID_ZYP16bit, &ZYP_image::CLSID_ZYP24bit,
                                 &ZYP_image::CLSID_ZYP8bitThreeChannels};

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    for (int k = 0; k < 4; ++k) {
        const HRESULT hr = ZYP_image::RegisterClassEntries(ZYP_image::moduleHandle, *kClasses[k], kFriendlyName,
                                                           kVersionIndependentProgID, kProgID);
        if (FAILED(hr)) {
            // No half registration stays behind: the classes written so far are removed again.
            for (int j = 0; j <= k; ++j) {
                ZYP_image::UnregisterClassEntries(*kClasses[j], kVersionIndependentProgID, kProgID);
            }
            return hr;
        }
    }
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    // Every class is tried; the first failure is what the caller hears.
    HRESULT result = S_OK;
    for (const CLSID* clsid : kClasses) {
        const HRESULT hr = ZYP_image::UnregisterClassEntries(*clsid, kVersionIndependentProgID, kProgID);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
}
