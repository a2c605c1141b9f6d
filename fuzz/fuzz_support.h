// What every interface target shares: the finding check (fuzz_check.h), one
// component object obtained the way a host gets it, source contents, and the
// limits that keep one input quick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZYPDynamicOperations.h"
#include "call_codes.h"
#include "fuzz_check.h"
#include "platform/cpu_features.h"
#include "input_format.h"
#include "page_guarded_buffer.h"

namespace zyp_fuzz {

using namespace ZYP_image;

// Largest source or destination a pixel call gets; larger ones skip the call.
inline constexpr std::int64_t kMaxBufferBytes = std::int64_t{1} << 18;
// Calls per input.
inline constexpr int kMaxCalls = 48;

inline constexpr const CLSID* kClasses[] = {&ZYP_image::CLSID_ZYP8bit, &ZYP_image::CLSID_ZYP16bit,
                                            &ZYP_image::CLSID_ZYP24bit, &ZYP_image::CLSID_ZYP8bitThreeChannels};

// One component of a class, held through one interface only, as a host holds it.
template <class Interface>
class ComObject {
public:
    ComObject(int format, bool createForInterface, const IID& iid)
        : format(format), direct(createForInterface), iid(iid)
    {
        FUZZ_CHECK(DllCanUnloadNow() == S_OK);
        Create();
    }
    ~ComObject() { Drop(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    Interface* operator->() const { return itf; }

    void Recreate()
    {
        Drop();
        Create();
    }

private:
    void Create()
    {
        void* out = nullptr;
        FUZZ_CHECK(DllGetClassObject(*kClasses[format], IID_IClassFactory, &out) == S_OK && out != nullptr);
        IClassFactory* factory = static_cast<IClassFactory*>(out);
        out = nullptr;
        if (direct) {
            FUZZ_CHECK(factory->CreateInstance(nullptr, iid, &out) == S_OK && out != nullptr);
        } else {
            FUZZ_CHECK(factory->CreateInstance(nullptr, IID_IUnknown, &out) == S_OK && out != nullptr);
            IUnknown* unknown = static_cast<IUnknown*>(out);
            out = nullptr;
            FUZZ_CHECK(unknown->QueryInterface(iid, &out) == S_OK && out != nullptr);
            FUZZ_CHECK(unknown->Release() == 1u);
        }
        FUZZ_CHECK(factory->Release() == 0u);
        itf = static_cast<Interface*>(out);
        FUZZ_CHECK(DllCanUnloadNow() == S_FALSE);
    }

    void Drop()
    {
        FUZZ_CHECK(itf->Release() == 0u);
        itf = nullptr;
        FUZZ_CHECK(DllCanUnloadNow() == S_OK);
    }

    int format;
    bool direct;
    const IID& iid;
    Interface* itf = nullptr;
};

// The frame of every target: the first input byte picks the class and how
// the object is obtained, then each byte names the next call, until the input
// or the call budget runs out. Derived provides Call(code) for its own codes
// and Forget() for what it tracks of the object it loses on Recreate.
template <class Interface, class Derived>
class CallSequence {
public:
    CallSequence(InputReader& in, const IID& iid, std::uint8_t callCount)
        : in(in),
          first(in.Byte()),
          format(first % 4),
          callCount(callCount),
          object(format, (first & kCreateForInterface) != 0, iid)
    {
    }

    void Run()
    {
        // Bits 3 and 4 of the first byte: the instruction-set level of the
        // calls; each pixel call is repeated on the plain paths for comparison.
        LimitSimdLevelForTesting(static_cast<SimdLevel>((first >> 3) % 3));
        for (int n = 0; n < kMaxCalls && !in.Done(); ++n) {
            const std::uint8_t call = in.Byte() % callCount;
            if (call == kCallRecreate) {
                object.Recreate();
                static_cast<Derived*>(this)->Forget();
            } else {
                static_cast<Derived*>(this)->Call(call);
            }
        }
        LimitSimdLevelForTesting(SimdLevel::Avx2);
    }

protected:
    Interface* Object() const { return object.operator->(); }
    // Bytes of a pixel as the zoom, rotate and flips see it.
    std::int32_t DisplayBytesPerPixel() const { return format >= 2 ? 3 : 1; }

    InputReader& in;

private:
    std::uint8_t first;

protected:
    const int format;

private:
    std::uint8_t callCount;
    ComObject<Interface> object;
};

// Source contents chosen by one input byte (see call_codes.h).
inline void FillImage(unsigned char* bytes, std::size_t size, std::uint8_t choice)
{
    if (choice >= 128) {
        std::memset(bytes, 2 * (choice - 128), size);
        return;
    }
    std::uint64_t state = 0x9E3779B97F4A7C15u ^ (choice * 0x100000001B3u);
    for (std::size_t i = 0; i < size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(bytes + i, &state, size - i < 8 ? size - i : 8);
    }
}

// A read-only source of exactly size bytes.
class Source {
public:
    Source(std::size_t size, std::uint8_t choice) : buffer(size)
    {
        FillImage(buffer.data(), size, choice);
        buffer.MakeReadOnly();
    }
    const unsigned char* data() { return buffer.data(); }

private:
    PageGuardedBuffer buffer;
};

// A destination of exactly size bytes, filled with a pattern remembered so
// that a failed call can be shown to have left it as it was.
class Destination {
public:
    explicit Destination(std::size_t size) : buffer(size), before(size)
    {
        FillImage(before.data(), size, 77);
        if (size != 0) std::memcpy(buffer.data(), before.data(), size);
    }
    unsigned char* data() { return buffer.data(); }
    std::size_t size() const { return buffer.size(); }
    bool Unchanged() { return buffer.size() == 0 || std::memcmp(buffer.data(), before.data(), buffer.size()) == 0; }
    bool CanaryIntact() const { return buffer.CanaryIntact(); }
    bool SameContents(Destination& other)
    {
        return size() == other.size() && (size() == 0 || std::memcmp(data(), other.data(), size()) == 0);
    }

private:
    PageGuardedBuffer buffer;
    std::vector<unsigned char> before;
};

// Every fast path has a plain twin with the same results: the call, made
// again on the plain paths into a fresh destination of the same size and
// start contents, must give the same result and the same bytes.
template <class Call>
void ExpectPlainTwin(std::int32_t result, Destination& destination, Call call)
{
    // Differences show on small images as well; large ones only cost time twice.
    constexpr std::size_t kMaxTwinBytes = std::size_t{64} << 10;
    const SimdLevel level = ActiveSimdLevel();
    if (level == SimdLevel::Scalar || destination.size() > kMaxTwinBytes) return;
    Destination twin(destination.size());
    LimitSimdLevelForTesting(SimdLevel::Scalar);
    const std::int32_t twinResult = call(twin.data());
    LimitSimdLevelForTesting(level);
    FUZZ_CHECK(twinResult == result);
    FUZZ_CHECK(twin.SameContents(destination));
    FUZZ_CHECK(twin.CanaryIntact());
}

// Bytes of rows x columns x bytesPerPixel, 0 when either side is not positive
// (such an image has no bytes), -1 when it would not fit a buffer of ours.
inline std::int64_t ImageBytes(std::int64_t rows, std::int64_t columns, std::int64_t bytesPerPixel)
{
    if (rows <= 0 || columns <= 0) return 0;
    if (rows > kMaxBufferBytes || columns > kMaxBufferBytes) return -1;
    const std::int64_t bytes = rows * columns * bytesPerPixel;
    return bytes > kMaxBufferBytes ? -1 : bytes;
}

// An error text is a short NUL-terminated string; families that store none
// always give the empty one.
inline void CheckErrorText(const char* text, bool mayStoreText)
{
    FUZZ_CHECK(text != nullptr);
    FUZZ_CHECK(strnlen(text, 256) < 256);
    if (!mayStoreText) {
        FUZZ_CHECK(text[0] == '\0');
        return;
    }
    FUZZ_CHECK(text[0] == '\0' || std::strcmp(text, "Initialization error") == 0 ||
               std::strcmp(text, "Memory allocation error") == 0 ||
               std::strcmp(text, "Destination buffer too small") == 0);
}

inline bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Equal as the callee sees them: NaN equals NaN, 0.0 differs from -0.0.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline constexpr RECT kUntouchedRect = {-123456789, 987654321, 55555, -77777};

}  // namespace zyp_fuzz
