// One use of each of the seven interfaces of an object, as a host showing an
// image makes them, small enough to repeat thousands of times. Only the public
// header is used, so programs that load the library at run time can use it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ZYPDynamicOperations.h"
#include "digest_calls.h"

namespace zyp_test {

// A running 64-bit hash over bytes, so the order of the Add calls matters. No lengths are mixed
// in: an empty vector leaves the value as it was, and two vectors added in a row hash like their
// concatenation.
class ResultHash {
public:
    void Add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value ^= bytes[i];
            value *= 0x100000001B3ull;
        }
    }
    // Hashes the bytes of the object itself, so T must have no padding and hold no pointers. A
    // vector of bytes fits this template and the overload below equally well; the non-template one
    // wins, so its contents are hashed.
    template <typename T>
    void Add(const T& v)
    {
        Add(&v, sizeof v);
    }
    void Add(const std::vector<unsigned char>& bytes) { Add(bytes.data(), bytes.size()); }
    std::uint64_t Value() const { return value; }

private:
    std::uint64_t value = 0xCBF29CE484222325ull;  // FNV-1a
};

// Queries every interface of object, makes one call sequence through each,
// releases them again and returns a hash of everything they returned and wrote;
// 0 when an interface is missing.
inline std::uint64_t UseEveryInterface(IUnknown* object, const ZYP_image::digest::FormatCase& format)
{
    using namespace ZYP_image;
    constexpr std::int32_t kHeight = 23;
    constexpr std::int32_t kWidth = 37;
    const std::size_t pixels = static_cast<std::size_t>(kHeight) * kWidth;
    const std::vector<unsigned char> image = digest::MakeImage(pixels * format.pixelBytes, 7);
    const std::size_t samples = pixels * format.samplesPerPixel;
    // Two-byte samples are treated as 12-bit (bits 0 to 11), one-byte samples as 8-bit. The window
    // centers and widths further down follow from this choice.
    const std::int32_t highBit = format.sampleBytes == 2 ? 11 : 7;
    const std::vector<unsigned char> stored = format.sampleBytes == 2 ? digest::MakeSamples16(samples, highBit, 8)
                                                                      : digest::MakeImage(samples, 8);
    ResultHash hash;
    // A size of zero or less gives an empty buffer; cast straight to size_t, a negative one would
    // ask for a huge vector.
    auto room = [](std::int32_t size) { return std::vector<unsigned char>(size > 0 ? static_cast<std::size_t>(size) : 0); };
    // Hands back null for anything but S_OK. The result goes from void* straight to the interface
    // type at each call, so iid and cast must name the same interface.
    auto query = [&](const IID& iid) -> void* {
        void* itf = nullptr;
        return object->QueryInterface(iid, &itf) == S_OK ? itf : nullptr;
    };
    auto* zoom = static_cast<IZoom*>(query(IID_IZoom));
    auto* bicubic = static_cast<IBicubicZoom*>(query(IID_IBicubicZoom));
    auto* rotate = static_cast<IRotate*>(query(IID_IRotate));
    auto* level = static_cast<IWindowLevel*>(query(IID_IWindowLevel));
    auto* magnifier = static_cast<IMagnifier*>(query(IID_IMagnifier));
    auto* flipV = static_cast<IFlipVertical*>(query(IID_IFlipVertical));
    auto* flipH = static_cast<IFlipHorizontal*>(query(IID_IFlipHorizontal));
    // One missing interface skips all the calls, but those that were obtained are still released
    // below.
    const bool all = zoom && bicubic && rotate && level && magnifier && flipV && flipH;
    if (all) {
        // Generic because the two zoom interfaces are separate types that offer the same calls.
        auto zoomOnce = [&](auto* z, double factor) {
            hash.Add(z->Initialize(-30, -20, 30, 20, kHeight, kWidth));
            // Zeroed first, so the hash stays repeatable even if the call leaves the rectangle
            // alone.
            RECT rect{};
            hash.Add(z->GetZoomRect(factor, &rect));
            hash.Add(rect);
            std::vector<unsigned char> shown = room(z->GetBufferSize(factor));
            hash.Add(z->Zoom(image.data(), shown.data(), factor));
            hash.Add(shown);
        };
        zoomOnce(zoom, 1.75);
        zoomOnce(bicubic, 2.25);

        hash.Add(rotate->Initialize(0, 0, kWidth, kHeight, kHeight, kWidth));
        std::vector<unsigned char> turned = room(rotate->GetBufferSize(90.0));
        hash.Add(rotate->Rotate(image.data(), turned.data(), 90.0));
        hash.Add(turned);

        hash.Add(level->Initialize(format.samplesPerPixel, kHeight, kWidth, 0, highBit, 1.0f, 0.0f));
        std::vector<unsigned char> windowed = room(level->GetOutputSize());
        hash.Add(level->ApplyWindow(stored.data(), static_cast<std::int32_t>(windowed.size()), windowed.data(),
                                    highBit == 11 ? 2048.0 : 128.0, highBit == 11 ? 3000.0 : 200.0));
        hash.Add(windowed);

        const double center = highBit == 11 ? 2048.0 : 128.0;
        hash.Add(magnifier->Initialize(format.samplesPerPixel, kHeight, kWidth, highBit, 0, 1.0, 1.0, center,
                                       2 * center, 1.0f, 0.0f));
        // The lens is 20 wide and 16 high, which sizes the output below: 20 * 16 = 320 pixels, or
        // 960 bytes with three samples per pixel.
        const RECT lens = {-10, -8, 10, 8};
        RECT placed{};
        hash.Add(magnifier->PlaceLens(lens, &placed));
        hash.Add(placed);
        std::vector<unsigned char> magnified(20u * 16u * static_cast<unsigned>(format.samplesPerPixel));
        hash.Add(magnifier->Magnify(stored.data(), lens, magnified.data(), 2.0, true));
        hash.Add(magnified);

        // Flips work in place, so they get a copy. The second flip starts from the result of the
        // first, and one Add covers both.
        std::vector<unsigned char> flipped = image;
        flipV->Initialize(kHeight, kWidth);
        hash.Add(flipV->Flip(flipped.data(), 3));
        flipH->Initialize(kHeight, kWidth);
        hash.Add(flipH->Flip(flipped.data(), 4));
        hash.Add(flipped);
    }
    // Balances the reference each successful query took. The list type is spelled out because the
    // pointers have seven different types.
    for (IUnknown* itf : std::initializer_list<IUnknown*>{zoom, bicubic, rotate, level, magnifier, flipV, flipH}) {
        if (itf != nullptr) itf->Release();
    }
    return all ? hash.Value() : 0;
}

}  // namespace zyp_test
