// The text of a CLSID and the path of a loaded module, as registration uses them.
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/com_platform.h"

namespace {

// Keeps the low byte of each unit, which is exact only for ASCII. That is enough for CLSID text,
// which is hex digits, hyphens and braces. The input must be non-null and end in a zero unit.
std::string Narrow(const OLECHAR* wide)
{
    std::string text;
    for (; *wide != 0; ++wide) text.push_back(static_cast<char>(*wide));
    return text;
}

TEST(ClsidText, IsTheBracedUpperCaseFormOfAllSixteenBytes)
{
    struct Case {
        CLSID clsid;
        const char* text;
    };
    // The first three fields print as whole numbers and the last eight bytes in array order, two
    // before the final hyphen and six after it. The all-zero row shows that leading zeros are
    // kept, the all-ones row that every digit is printed in upper case.
    const Case cases[] = {
        {ZYP_image::CLSID_ZYP8bit, "{3460C9A7-EB87-4AFE-94B8-653167077015}"},
        {ZYP_image::CLSID_ZYP16bit, "{D32FA578-1D2E-4706-9CCC-F10374B94AA1}"},
        {ZYP_image::CLSID_ZYP24bit, "{A2C4F9E0-FBF0-4588-B8B0-EC4F7B24CD95}"},
        {ZYP_image::CLSID_ZYP8bitThreeChannels, "{B647A2C1-7502-4971-95B1-264E25DC653A}"},
        // The interface identifiers hosts ask for, all sixteen bytes of each.
        {ZYP_image::IID_IZoom, "{177CB161-4113-4167-ADC8-EAF8EE385F07}"},
        {ZYP_image::IID_IRotate, "{0B362257-5374-442A-B632-507E952DF227}"},
        {ZYP_image::IID_IWindowLevel, "{A3165EE5-6DED-4921-AB4A-619566AAE7E6}"},
        {ZYP_image::IID_IMagnifier, "{B1DFE769-BC9B-4E31-ADD1-6997C57C0F74}"},
        {ZYP_image::IID_IFlipVertical, "{BB5F76E4-2FC5-4739-89C7-C953E0D3B75C}"},
        {ZYP_image::IID_IFlipHorizontal, "{70B18A1E-7B2F-484E-91CE-63EEB0B47E28}"},
        {ZYP_image::IID_IBicubicZoom, "{E6DA9458-133D-41AD-9FFA-6C4B32B4A3CA}"},
        {IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"},
        {IID_IClassFactory, "{00000001-0000-0000-C000-000000000046}"},
        {{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, "{00000000-0000-0000-0000-000000000000}"},
        {{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
         "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
    };
    for (const Case& c : cases) {
        LPOLESTR text = nullptr;
        ASSERT_EQ(StringFromCLSID(c.clsid, &text), S_OK);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Narrow(text), c.text);
        // The text comes from the COM task allocator, so the caller must release it with the
        // matching free.
        CoTaskMemFree(text);
    }
    EXPECT_EQ(StringFromCLSID(ZYP_image::CLSID_ZYP8bit, nullptr), E_INVALIDARG);
}

// The returned length must leave out the terminator. A path of 512 characters or more would be
// cut, return 512 against a strlen of 511, and fail the check.
std::string ModulePath(HMODULE module)
{
    char path[512];
    const DWORD length = GetModuleFileNameA(module, path, sizeof(path));
    EXPECT_EQ(length, std::strlen(path));
    return std::string(path, length);
}

TEST(ModuleFileName, IsTheAbsolutePathOfTheModuleNamedByHandleOrAddress)
{
    void* handle = dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(handle, nullptr);
    const std::string byHandle = ModulePath(static_cast<HMODULE>(handle));
    EXPECT_TRUE(std::filesystem::path(byHandle).is_absolute()) << byHandle;
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the file name open.
    EXPECT_EQ(std::filesystem::path(byHandle).filename().string().rfind("libm", 0), 0u) << byHandle;
    EXPECT_TRUE(std::filesystem::exists(byHandle)) << byHandle;

    // Any address inside the module names it too.
    void* inside = dlsym(handle, "cos");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(ModulePath(static_cast<HMODULE>(inside)), byHandle);

    // No handle is the program itself.
    char self[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned count.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self));
    ASSERT_GT(n, 0);
    EXPECT_EQ(ModulePath(nullptr), std::string(self, static_cast<std::size_t>(n)));
    void* program = dlopen(nullptr, RTLD_NOW);
    EXPECT_EQ(ModulePath(static_cast<HMODULE>(program)), std::string(self, static_cast<std::size_t>(n)));
    dlclose(program);

    // A path that does not fit is cut and says so by filling the buffer.
    char cut[6];
    // Six bytes hold five characters and the terminator, yet the result is 6, not 5. That
    // difference is how a caller tells a cut path from one that fits.
    EXPECT_EQ(GetModuleFileNameA(static_cast<HMODULE>(handle), cut, sizeof(cut)), sizeof(cut));
    EXPECT_EQ(std::string(cut), byHandle.substr(0, 5));
    dlclose(handle);
}

TEST(ModuleFileName, IsZeroForAValueThatNamesNoModule)
{
    // The buffer starts non-empty so that the empty string below proves the failing call wrote a
    // terminator.
    char path[512] = "unchanged";
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(16), path, sizeof(path)), 0u);
    EXPECT_STREQ(path, "");
    // Null is a valid module here, so the zero result comes from the zero-sized buffer alone.
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, 0), 0u);
}

}  // namespace
