// Prints one line per call of a fixed set of calls through the COM interfaces.
// Built for Linux and for Windows; the two outputs must be identical.
//
//   zyp-digest [--simd scalar|sse2|avx2]
//       --simd caps the instruction-set level of the fast paths, so the digests
//       of every dispatch branch can be compared; a level above the processor's
//       leaves the processor's.
//   zyp-digest [--simd LEVEL] --stack-offset BYTES
//       on 32-bit x86, makes the calls from a stack BYTES (0, 4, 8 or 12) below a
//       16-byte boundary, as a 32-bit Windows host may call; the digests must not
//       change. Elsewhere only 0 is taken.
//   zyp-digest --simd-levels
//       prints the levels this processor offers, lowest first.
#include <cstdio>
#include <cstring>
#include <string>

#include "digest_calls.h"
#include "stack_offset_call.h"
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
    std::fprintf(stderr, "usage: zyp-digest [--simd scalar|sse2|avx2] [--stack-offset 0|4|8|12] | "
                         "zyp-digest --simd-levels\n");
    return 2;
}

struct Run {
    int failures = 0;
};

void RunAll(void* context)
{
    static_cast<Run*>(context)->failures = ZYP_image::digest::RunDigestCalls(&CreateThroughFactory, stdout);
}

// The offsets of a 4-byte aligned stack on 32-bit x86; only 0 elsewhere.
bool ParseStackOffset(const char* text, unsigned& offset)
{
    for (unsigned o : ZYP_image::digest::kStackOffsets) {
        if (std::to_string(o) == text) {
            offset = o;
            return true;
        }
    }
    return false;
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
    unsigned stackOffset = 0;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "--simd") == 0) {
            const LevelName* chosen = nullptr;
            for (const LevelName& l : kLevels) {
                if (std::strcmp(argv[i + 1], l.name) == 0) chosen = &l;
            }
            if (chosen == nullptr) return Usage();
            ZYP_image::LimitSimdLevelForTesting(chosen->level);
        } else if (std::strcmp(argv[i], "--stack-offset") != 0 || !ParseStackOffset(argv[i + 1], stackOffset)) {
            return Usage();
        }
    }
    Run run;
    ZYP_image::digest::CallWithStackOffset(&RunAll, &run, stackOffset);
    if (run.failures != 0) std::fprintf(stderr, "zyp-digest: %d failed calls\n", run.failures);
    return run.failures == 0 ? 0 : 1;
}
