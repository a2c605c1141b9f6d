// Loads the library as a host does and drives it only through its exports and
// the public header: each class, one operation of each interface, release, unload.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <vector>

#include "ZYPDynamicOperations.h"

using namespace ZYP_image;

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFn = HRESULT (*)();

// Gives each test its own dlopen handle and the two entry points it needs. Tests must release
// every object and factory before they end, because TearDown closes the library and the code
// behind those pointers may go with it.
class HostView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved function fail here rather than at its first call, and
        // RTLD_LOCAL keeps the library's symbols out of the global scope.
        library = dlopen(ZYP_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(library, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<CanUnloadNowFn>(dlsym(library, "DllCanUnloadNow"));
        ASSERT_NE(getClassObject, nullptr);
        ASSERT_NE(canUnloadNow, nullptr);
    }

    void TearDown() override
    {
        // TearDown runs even when SetUp stopped at a failed assertion, so the handle can still be
        // null.
        if (library != nullptr) {
            EXPECT_EQ(dlclose(library), 0);
        }
    }

    // The pointer returned carries its own reference, which the caller must release. Interface has
    // to match iid, since the cast from void* cannot check it. A failed query is reported without
    // stopping the test, so callers assert that the result is not null.
    template <class Interface>
    Interface* Query(IUnknown* object, const IID& iid)
    {
        void* out = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, &out), S_OK);
        return static_cast<Interface*>(out);
    }

    void* library = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    CanUnloadNowFn canUnloadNow = nullptr;
};

TEST_F(HostView, ExportsOnlyTheEntryPoints)
{
    EXPECT_NE(dlsym(library, "DllRegisterServer"), nullptr);
    EXPECT_NE(dlsym(library, "DllUnregisterServer"), nullptr);
    // Names the library uses inside must stay hidden from a host.
    const char* hidden[] = {
        "DllEntryPoint",
        "_ZN9ZYP_image13DllEntryPointEPvjS0_",
        "_ZN9ZYP_image11objectCountE",
        "_ZN9ZYP_image9lockCountE",
        "_ZN9ZYP_image12moduleHandleE",
    };
    // dlsym takes linker names, so the namespaced items are listed in their mangled form.
    for (const char* name : hidden) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dlsym(library, name), nullptr);
    }
}

// IZoom and IBicubicZoom share their methods.
template <class Interface>
void ZoomOnce(Interface* zoom, const std::vector<unsigned char>& image, std::int32_t side)
{
    // Takes over the caller's reference and gives it back at the end. A fatal assertion leaves
    // only this helper, not the calling test.
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->Initialize(-40, -40, 40, 40, side, side));
    const std::int32_t size = zoom->GetBufferSize(2.0);
    // Checked before the cast below, where a negative size would turn into an enormous allocation.
    ASSERT_GT(size, 0);
    std::vector<unsigned char> zoomed(static_cast<std::size_t>(size));
    EXPECT_EQ(zoom->Zoom(image.data(), zoomed.data(), 2.0), size);
    EXPECT_STREQ(zoom->GetErrorText(), "");
    // One reference remains, the one the test holds on the object itself.
    EXPECT_EQ(zoom->Release(), 1u);
}

// The interfaces read pixels differently, so each class has two layouts. At side 32 the 16-bit
// class takes 2048 bytes for the window level and magnifier but 1024 for zoom, rotate and flips.
struct ClassCase {
    const char* name;
    const CLSID* clsid;
    std::int32_t samplesPerPixel;  // as the window level and magnifier read the image
    std::int32_t bytesPerSample;
    std::int32_t bytesPerPixel;  // as zoom, rotate and flips read it
};

TEST_F(HostView, EachClassRunsOneOperationOfEachInterface)
{
    const ClassCase classes[] = {
        {"8bit", &CLSID_ZYP8bit, 1, 1, 1},
        {"16bit", &CLSID_ZYP16bit, 1, 2, 1},
        {"24bit", &CLSID_ZYP24bit, 3, 1, 3},
        {"8bitThreeChannels", &CLSID_ZYP8bitThreeChannels, 3, 1, 3},
    };
    constexpr std::int32_t side = 32;
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        void* out = nullptr;
        ASSERT_EQ(getClassObject(*c.clsid, IID_IClassFactory, &out), S_OK);
        auto* factory = static_cast<IClassFactory*>(out);
        // Cleared so that the factory pointer cannot be mistaken for the new object.
        out = nullptr;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &out), S_OK);
        // The factory goes first: the object must live on without it, and alone make
        // DllCanUnloadNow answer S_FALSE.
        EXPECT_EQ(factory->Release(), 0u);
        auto* object = static_cast<IUnknown*>(out);
        EXPECT_EQ(canUnloadNow(), S_FALSE);

        std::vector<unsigned char> samples(std::size_t(side) * side * c.samplesPerPixel * c.bytesPerSample);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<unsigned char>(i * 7);
        std::vector<unsigned char> image(std::size_t(side) * side * c.bytesPerPixel);
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 13);

        auto* level = Query<IWindowLevel>(object, IID_IWindowLevel);
        ASSERT_NE(level, nullptr);
        // The bit argument is the highest bit of a sample: 7 for one byte, 15 for two.
        EXPECT_TRUE(level->Initialize(c.samplesPerPixel, side, side, 0, c.bytesPerSample * 8 - 1, 1.0f, 0.0f));
        const std::int32_t levelSize = level->GetOutputSize();
        ASSERT_EQ(levelSize, side * side * c.samplesPerPixel);
        std::vector<unsigned char> levelled(std::size_t(levelSize), 0);
        // Output is one byte per sample, but the return value counts input bytes: the 16-bit class
        // fills 1024 bytes and returns 2048.
        EXPECT_EQ(level->ApplyWindow(samples.data(), levelSize, levelled.data(), 128.0, 256.0),
                  static_cast<std::int32_t>(samples.size()));
        EXPECT_EQ(level->Release(), 1u);

        ZoomOnce(Query<IZoom>(object, IID_IZoom), image, side);
        ZoomOnce(Query<IBicubicZoom>(object, IID_IBicubicZoom), image, side);

        auto* rotate = Query<IRotate>(object, IID_IRotate);
        ASSERT_NE(rotate, nullptr);
        // The rectangle where the source lies gives the source's size.
        EXPECT_TRUE(rotate->Initialize(-side / 2, -side / 2, side / 2, side / 2, side, side));
        const std::int32_t rotateSize = rotate->GetBufferSize(90.0);
        ASSERT_GT(rotateSize, 0);
        std::vector<unsigned char> rotated(static_cast<std::size_t>(rotateSize));
        EXPECT_EQ(rotate->Rotate(image.data(), rotated.data(), 90.0), rotateSize);
        EXPECT_EQ(rotate->Release(), 1u);

        auto* magnifier = Query<IMagnifier>(object, IID_IMagnifier);
        ASSERT_NE(magnifier, nullptr);
        EXPECT_TRUE(magnifier->Initialize(c.samplesPerPixel, side, side, c.bytesPerSample * 8 - 1, 0, 1.0, 1.0,
                                          128.0, 256.0, 1.0f, 0.0f));
        // The lens (display coordinates about the image centre) and a destination
        // of its display rectangle, which always suffices.
        const RECT lens = {-8, -8, 8, 8};
        // The lens is 16 by 16 and the buffer allows three bytes per pixel for every class,
        // including those with one sample per pixel.
        std::vector<unsigned char> magnified(std::size_t(16) * 16 * 3);
        const std::int32_t produced = magnifier->Magnify(samples.data(), lens, magnified.data(), 2.0, false);
        // The result packs two extents, one in each 16-bit half, and neither may exceed the lens:
        // 0x00100010 would mean 16 and 16. A negative result fails the check on the upper half.
        EXPECT_GT(produced & 0xFFFF, 0);
        EXPECT_LE(produced & 0xFFFF, 16);
        EXPECT_GT(produced >> 16, 0);
        EXPECT_LE(produced >> 16, 16);
        EXPECT_EQ(magnifier->Release(), 1u);

        auto* vertical = Query<IFlipVertical>(object, IID_IFlipVertical);
        ASSERT_NE(vertical, nullptr);
        std::vector<unsigned char> flipped = image;
        vertical->Initialize(side, side);
        // The second argument must come back unchanged. The horizontal flip below uses another
        // number, so a fixed return value could not satisfy both.
        EXPECT_EQ(vertical->Flip(flipped.data(), 77), 77);
        // Holds because the pattern differs between rows: with one byte per pixel, row 0 starts
        // with 0 and row 31 with 96.
        EXPECT_NE(flipped, image);
        EXPECT_EQ(vertical->Release(), 1u);

        auto* horizontal = Query<IFlipHorizontal>(object, IID_IFlipHorizontal);
        ASSERT_NE(horizontal, nullptr);
        horizontal->Initialize(side, side);
        EXPECT_EQ(horizontal->Flip(flipped.data(), 5), 5);
        EXPECT_EQ(horizontal->Release(), 1u);

        // Every interface above was released down to a count of 1, so this drops the last
        // reference, and only then may the library report that it can unload.
        EXPECT_EQ(object->Release(), 0u);
        EXPECT_EQ(canUnloadNow(), S_OK);
    }
}

}  // namespace
