// Prints one line per call of a fixed set of calls through the COM interfaces.
// Built for Linux and for Windows; the two outputs must be identical.
//
//   zyp-digest [--simd scalar|sse2|avx2]
//       --simd caps the instruction-set level of the fast paths, so the digests
//       of every dispatch branch can be compared; a level above the processor's
//       leaves the processor's.
//   zyp-digest --simd-levels
//       prints the levels this processor offers, lowest first.
#include <cstdio>
#include <cstring>

#include "digest_calls.h"
#include "platform/cpu_features.h"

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

struct LevelName {
    ZYP_image::SimdLevel level;
    const char* name;
};

constexpr LevelName kLevels[] = {
    {ZYP_image::SimdLevel::Scalar, "scalar"},
    {ZYP_image::SimdLevel::Sse2, "sse2"},
    {ZYP_image::SimdLevel::Avx2, "avx2"},
};

int Usage()
{
    std::fprintf(stderr, "usage: zyp-digest [--simd scalar|sse2|avx2] | zyp-digest --simd-levels\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--simd-levels") == 0) {
        for (const LevelName& l : kLevels) {
            if (l.level <= ZYP_image::DetectedSimdLevel()) std::printf("%s\n", l.name);
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--simd") == 0) {
        const LevelName* chosen = nullptr;
        for (const LevelName& l : kLevels) {
            if (std::strcmp(argv[2], l.name) == 0) chosen = &l;
        }
        if (chosen == nullptr) return Usage();
        ZYP_image::LimitSimdLevelForTesting(chosen->level);
    } else if (argc != 1) {
        return Usage();
    }
    const int failures = ZYP_image::digest::RunDigestCalls(&CreateThroughFactory, stdout);
    if (failures != 0) std::fprintf(stderr, "zyp-digest: %d failed calls\n", failures);
    return failures == 0 ? 0 : 1;
}
