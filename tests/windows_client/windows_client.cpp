// A COM client of the registered DLL that knows only the public header and the
// system's COM runtime and registry.
//
//   windows_client registered <full path of the registered DLL>
//       creates every class with every interface, resolves both ProgIDs, reads every
//       registry entry back, prints the digest lines of the fixed call set (made
//       through CoCreateInstance) on stdout, and leaves a nested key below one class
//       key for the unregistration to remove.
//   windows_client unregistered
//       finds no class key and no ProgID key, and no class can be created.
//
// Exit status 0 when every check holds; each failed check is reported on stderr.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ZYPDynamicOperations.h"
#include "digest_calls.h"
#include "support/expect_report.h"

namespace {

using zyp_test::Expect;
using zyp_test::failures;

struct ClassCase {
    const char* name;
    const CLSID* clsid;
};

const ClassCase kClasses[] = {
    {"8bit", &ZYP_image::CLSID_ZYP8bit},
    {"16bit", &ZYP_image::CLSID_ZYP16bit},
    {"24bit", &ZYP_image::CLSID_ZYP24bit},
    {"8bitThreeChannels", &ZYP_image::CLSID_ZYP8bitThreeChannels},
};

struct InterfaceCase {
    const char* name;
    const IID* iid;
};

const InterfaceCase kInterfaces[] = {
    {"IUnknown", &IID_IUnknown},
    {"IZoom", &ZYP_image::IID_IZoom},
    {"IRotate", &ZYP_image::IID_IRotate},
    {"IWindowLevel", &ZYP_image::IID_IWindowLevel},
    {"IMagnifier", &ZYP_image::IID_IMagnifier},
    {"IFlipVertical", &ZYP_image::IID_IFlipVertical},
    {"IFlipHorizontal", &ZYP_image::IID_IFlipHorizontal},
    {"IBicubicZoom", &ZYP_image::IID_IBicubicZoom},
};

const char kFriendlyName[] = "Dynamic image operations";
const char kProgId[] = "ZYPDynamicOperations.1";
const char kVersionIndependentProgId[] = "ZYPDynamicOperations";

// The registry form of a class identifier, made here from its fields so the
// check does not share the library's conversion.
std::string ClassText(const CLSID& c)
{
    char text[64];
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(c.Data1), c.Data2, c.Data3, c.Data4[0], c.Data4[1], c.Data4[2],
                  c.Data4[3], c.Data4[4], c.Data4[5], c.Data4[6], c.Data4[7]);
    return text;
}

std::string ClassKey(const CLSID& c) { return "CLSID\\" + ClassText(c); }

HRESULT CreateThroughCom(const CLSID& clsid, const IID& iid, void** object)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}

void CheckCreation()
{
    for (const ClassCase& cls : kClasses) {
        for (const InterfaceCase& itf : kInterfaces) {
            void* object = reinterpret_cast<void*>(1);
            const HRESULT hr = CreateThroughCom(*cls.clsid, *itf.iid, &object);
            Expect(hr == S_OK && object != nullptr, "CoCreateInstance(%s, %s) = 0x%08lX", cls.name, itf.name,
                   static_cast<unsigned long>(hr));
            if (FAILED(hr) || object == nullptr) continue;
            auto* unknown = static_cast<IUnknown*>(object);
            // The client holds the only reference.
            const ULONG up = unknown->AddRef();
            const ULONG down = unknown->Release();
            Expect(up == 2 && down == 1, "%s %s: AddRef %lu, Release %lu (expected 2, 1)", cls.name, itf.name,
                   static_cast<unsigned long>(up), static_cast<unsigned long>(down));
            void* other = reinterpret_cast<void*>(1);
            const HRESULT qi = unknown->QueryInterface(IID_IClassFactory, &other);
            Expect(qi == E_NOINTERFACE && other == nullptr, "%s %s: QueryInterface(IClassFactory) = 0x%08lX",
                   cls.name, itf.name, static_cast<unsigned long>(qi));
            const ULONG last = unknown->Release();
            Expect(last == 0, "%s %s: last Release %lu", cls.name, itf.name, static_cast<unsigned long>(last));
        }
    }
}

void CheckProgIds(bool registered)
{
    for (const wchar_t* progId : {L"ZYPDynamicOperations.1", L"ZYPDynamicOperations"}) {
        CLSID found{};
        const HRESULT hr = CLSIDFromProgID(progId, &found);
        if (registered) {
            // Every class registers the shared ProgIDs; the last one written wins.
            Expect(hr == S_OK && IsEqualCLSID(found, ZYP_image::CLSID_ZYP8bitThreeChannels),
                   "CLSIDFromProgID(%ls) = 0x%08lX, %s", progId, static_cast<unsigned long>(hr),
                   ClassText(found).c_str());
        } else {
            Expect(FAILED(hr), "CLSIDFromProgID(%ls) succeeded after unregistration", progId);
        }
    }
}

struct Entry {
    std::string key;
    const char* valueName;  // null: the key's default value
    std::string data;
    bool isPath;
};

void CheckValue(const Entry& e)
{
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_CLASSES_ROOT, e.key.c_str(), 0, KEY_QUERY_VALUE, &key);
    Expect(rc == ERROR_SUCCESS, "RegOpenKeyExA(%s) = %ld", e.key.c_str(), static_cast<long>(rc));
    if (rc != ERROR_SUCCESS) return;
    char data[1024] = {};
    DWORD type = 0;
    DWORD length = sizeof data - 1;
    rc = RegQueryValueExA(key, e.valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &length);
    RegCloseKey(key);
    const char* name = e.valueName ? e.valueName : "(default)";
    Expect(rc == ERROR_SUCCESS, "RegQueryValueExA(%s, %s) = %ld", e.key.c_str(), name, static_cast<long>(rc));
    if (rc != ERROR_SUCCESS) return;
    Expect(type == REG_SZ, "%s %s: type %lu, not REG_SZ", e.key.c_str(), name, static_cast<unsigned long>(type));
    // Stored with its terminating NUL.
    Expect(length == e.data.size() + 1 && data[length - 1] == '\0', "%s %s: length %lu, expected %u",
           e.key.c_str(), name, static_cast<unsigned long>(length), static_cast<unsigned>(e.data.size() + 1));
    const bool same = e.isPath ? _stricmp(data, e.data.c_str()) == 0 : std::strcmp(data, e.data.c_str()) == 0;
    Expect(same, "%s %s: \"%s\", expected \"%s\"", e.key.c_str(), name, data, e.data.c_str());
}

void CheckRegistryEntries(const std::string& libraryPath)
{
    const std::string lastClass = ClassText(ZYP_image::CLSID_ZYP8bitThreeChannels);
    const std::string vip = kVersionIndependentProgId;
    const std::string pid = kProgId;
    for (const ClassCase& cls : kClasses) {
        const std::string k = ClassKey(*cls.clsid);
        const Entry entries[] = {
            {k, nullptr, kFriendlyName, false},
            {k + "\\InprocServer32", nullptr, libraryPath, true},
            {k + "\\InprocServer32", "ThreadingModel", "Apartment", false},
            {k + "\\ProgID", nullptr, kProgId, false},
            {k + "\\VersionIndependentProgID", nullptr, kVersionIndependentProgId, false},
            {vip, nullptr, kFriendlyName, false},
            {vip + "\\CLSID", nullptr, lastClass, false},
            {vip + "\\CurVer", nullptr, kProgId, false},
            {pid, nullptr, kFriendlyName, false},
            {pid + "\\CLSID", nullptr, lastClass, false},
        };
        for (const Entry& e : entries) CheckValue(e);
    }
}

// Keys that other software might add below a class key; unregistration must take them too.
void AddForeignSubkeys()
{
    const std::string path = ClassKey(ZYP_image::CLSID_ZYP16bit) + "\\InprocServer32\\Added\\Deeper\\Deepest";
    HKEY key = nullptr;
    const LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    Expect(rc == ERROR_SUCCESS, "RegCreateKeyExA(%s) = %ld", path.c_str(), static_cast<long>(rc));
    if (rc != ERROR_SUCCESS) return;
    const char value[] = "x";
    RegSetValueExA(key, "Extra", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
    RegCloseKey(key);
}

void CheckUnloadable()
{
    // COM loaded the DLL; with every object released it must agree to be unloaded.
    HMODULE module = GetModuleHandleA("ZYPDynamicOperations.dll");
    Expect(module != nullptr, "the DLL is not loaded after the calls");
    if (module == nullptr) return;
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    auto canUnload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    Expect(canUnload != nullptr, "DllCanUnloadNow is not exported by its plain name");
    if (canUnload != nullptr) {
        const HRESULT hr = canUnload();
        Expect(hr == S_OK, "DllCanUnloadNow = 0x%08lX with every object released", static_cast<unsigned long>(hr));
    }
}

int Registered(const char* libraryPath)
{
    CheckCreation();
    CheckProgIds(true);
    CheckRegistryEntries(libraryPath);

    const int digestFailures = ZYP_image::digest::RunDigestCalls(&CreateThroughCom, stdout);
    std::fflush(stdout);
    Expect(digestFailures == 0, "%d digest calls failed", digestFailures);

    CheckUnloadable();
    CoFreeUnusedLibraries();
    // Some runtimes keep an idle library for a while; a zero delay asks for it now.
    if (GetModuleHandleA("ZYPDynamicOperations.dll") != nullptr) CoFreeUnusedLibrariesEx(0, 0);
    Expect(GetModuleHandleA("ZYPDynamicOperations.dll") == nullptr,
           "the COM runtime did not unload the DLL with every object released");
    AddForeignSubkeys();
    return failures;
}

int Unregistered()
{
    for (const ClassCase& cls : kClasses) {
        HKEY key = nullptr;
        const LONG rc = RegOpenKeyExA(HKEY_CLASSES_ROOT, ClassKey(*cls.clsid).c_str(), 0, KEY_QUERY_VALUE, &key);
        Expect(rc == ERROR_FILE_NOT_FOUND, "class key of %s still there (%ld)", cls.name, static_cast<long>(rc));
        if (rc == ERROR_SUCCESS) RegCloseKey(key);

        void* object = reinterpret_cast<void*>(1);
        const HRESULT hr = CreateThroughCom(*cls.clsid, IID_IUnknown, &object);
        Expect(hr == REGDB_E_CLASSNOTREG && object == nullptr, "CoCreateInstance(%s) = 0x%08lX after unregistration",
               cls.name, static_cast<unsigned long>(hr));
    }
    for (const char* progId : {kProgId, kVersionIndependentProgId}) {
        HKEY key = nullptr;
        const LONG rc = RegOpenKeyExA(HKEY_CLASSES_ROOT, progId, 0, KEY_QUERY_VALUE, &key);
        Expect(rc == ERROR_FILE_NOT_FOUND, "ProgID key %s still there (%ld)", progId, static_cast<long>(rc));
        if (rc == ERROR_SUCCESS) RegCloseKey(key);
    }
    CheckProgIds(false);
    return failures;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "registered" && argc == 3) || (mode == "unregistered" && argc == 2))) {
        std::fprintf(stderr, "usage: windows_client registered <dll path> | windows_client unregistered\n");
        return 2;
    }
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init)) {
        std::fprintf(stderr, "FAIL: CoInitializeEx = 0x%08lX\n", static_cast<unsigned long>(init));
        return 1;
    }
    const int result = mode == "registered" ? Registered(argv[2]) : Unregistered();
    CoUninitialize();
    if (result != 0) std::fprintf(stderr, "windows_client %s: %d checks failed\n", mode.c_str(), result);
    return result == 0 ? 0 : 1;
}
