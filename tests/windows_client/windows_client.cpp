// A COM client of the registered DLL that knows only the public header and the
// system's COM runtime and registry.
//
//   windows_client registered <full path of the registered DLL>
//       creates every class with every interface, resolves both ProgIDs, reads every
//       registry entry back, prints the digest lines of the fixed call set (made
//       through CoCreateInstance) on stdout, and leaves a nested key below one class
//       key for the unregistration to remove.
//       Before that it calls every method of every interface and every export
//       in a long run and requires the stack pointer to be the same after it as
//       before: each callee removes its own arguments, as the COM calling
//       convention of 32-bit x86 (stdcall) has it. The 32-bit client makes the
//       run four times, entering with the stack at each 4-byte offset from a
//       16-byte boundary, as a host built for 4-byte alignment may call.
//   windows_client side-by-side <full path of this bitness's DLL> present|absent
//       with the DLL of the other bitness registered as well (or not): creates
//       every class with every interface through its own registry view, whose
//       class keys name this DLL, which is the one loaded; both ProgIDs resolve
//       (present) or neither does (absent).
//   windows_client unregistered
//       finds no class key and no ProgID key, and no class can be created.
//
// Exit status 0 when every check holds; each failed check is reported on stderr.
#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZYPDynamicOperations.h"
#include "digest_calls.h"
#include "stack_offset_call.h"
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

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using PlainEntryFn = HRESULT(STDAPICALLTYPE*)();

template <class Fn>
Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

void CheckUnloadable()
{
    // COM loaded the DLL; with every object released it must agree to be unloaded.
    HMODULE module = GetModuleHandleA("ZYPDynamicOperations.dll");
    Expect(module != nullptr, "the DLL is not loaded after the calls");
    if (module == nullptr) return;
    const auto canUnload = Export<PlainEntryFn>(module, "DllCanUnloadNow");
    Expect(canUnload != nullptr, "DllCanUnloadNow is not exported by its plain name");
    if (canUnload != nullptr) {
        const HRESULT hr = canUnload();
        Expect(hr == S_OK, "DllCanUnloadNow = 0x%08lX with every object released", static_cast<unsigned long>(hr));
    }
}

// ---- Calling convention and stack alignment

struct ClassObjects {
    const ClassCase* cls;
    int samples;  // per pixel, for the window level and the magnifier
    bool sixteen;
    ZYP_image::IZoom* zoom;
    ZYP_image::IRotate* rotate;
    ZYP_image::IWindowLevel* level;
    ZYP_image::IMagnifier* magnifier;
    ZYP_image::IFlipVertical* flipVertical;
    ZYP_image::IFlipHorizontal* flipHorizontal;
    ZYP_image::IBicubicZoom* bicubic;
};

struct StackRun {
    std::vector<ClassObjects> objects;
    GetClassObjectFn getClassObject;
    PlainEntryFn canUnloadNow;
    PlainEntryFn registerServer;
    PlainEntryFn unregisterServer;
    std::vector<unsigned char> source;
    std::vector<unsigned char> destination;
    int rounds;
    long calls;
    int wrongResults;
    std::intptr_t drift;
};

// Large enough for the vector paths, small enough for a quick run.
constexpr std::int32_t kSide = 64;

// The helpers below are inlined into CallEveryMethod, so that a callee leaving
// its arguments on the stack moves the stack pointer that function reads.
template <class Zoom>
[[gnu::always_inline]] inline void CallZoomMethods(StackRun& run, Zoom* zoom)
{
    RECT rect{};
    bool ok = zoom->Initialize(0, 0, 200, 200, kSide, kSide);
    ok = zoom->GetZoomRect(1.5, &rect) && ok;
    std::int32_t bytes = zoom->GetBufferSize(1.5);
    ok = bytes > 0 && static_cast<std::size_t>(bytes) <= run.destination.size() && ok;
    if (ok) ok = zoom->Zoom(run.source.data(), run.destination.data(), 1.5) == bytes;
    ok = zoom->GetErrorText()[0] == '\0' && ok;
    ok = zoom->GetZoomRectXY(1.75, 1.25, &rect) && ok;
    bytes = zoom->GetBufferSizeXY(1.75, 1.25);
    ok = bytes > 0 && static_cast<std::size_t>(bytes) <= run.destination.size() && ok;
    if (ok) ok = zoom->ZoomXY(run.source.data(), run.destination.data(), 1.75, 1.25) == bytes;
    run.calls += 10;
    if (!ok) run.wrongResults++;
}

[[gnu::always_inline]] inline void CallOtherMethods(StackRun& run, const ClassObjects& o)
{
    RECT rect{};
    bool ok = o.rotate->Initialize(0, 0, kSide, kSide, kSide, kSide);
    ok = o.rotate->GetRotateRect(90.0, &rect) && ok;
    const std::int32_t rotated = o.rotate->GetBufferSize(90.0);
    ok = rotated > 0 && static_cast<std::size_t>(rotated) <= run.destination.size() && ok;
    if (ok) ok = o.rotate->Rotate(run.source.data(), run.destination.data(), 90.0) == rotated;
    ok = o.rotate->GetErrorText()[0] == '\0' && ok;

    const std::int32_t highBit = o.sixteen ? 11 : 7;
    ok = o.level->Initialize(o.samples, kSide, kSide, 0, highBit, 1.0f, 0.0f) && ok;
    const std::int32_t levelled = o.level->GetOutputSize();
    ok = levelled > 0 && static_cast<std::size_t>(levelled) <= run.destination.size() && ok;
    if (ok) {
        ok = o.level->ApplyWindow(run.source.data(), levelled, run.destination.data(), 100.0, 50.0) > 0;
        ok = o.level->ApplyAutoWindow(run.source.data(), levelled, run.destination.data()) > 0 && ok;
    }
    // Results in the floating-point register: the caller must find its stack as it left it.
    ok = o.level->GetWindowCenter() == o.level->GetWindowCenter() && ok;
    ok = o.level->GetWindowWidth() > 0.0 && ok;
    ok = o.level->GetErrorText()[0] == '\0' && ok;

    const RECT lens = {-16, -16, 16, 16};
    RECT placed{};
    ok = o.magnifier->Initialize(o.samples, kSide, kSide, highBit, 0, 1.0, 1.0, 128.0, 256.0, 1.0f, 0.0f) && ok;
    o.magnifier->SetFillValue(7);
    ok = o.magnifier->GetRegionSize(lens) > 0 && ok;
    ok = o.magnifier->PlaceLens(lens, &placed) && ok;
    // Room for the lens's display rectangle at scale 1, one byte per sample.
    ok = o.magnifier->Magnify(run.source.data(), lens, run.destination.data(), 2.0, true) != 0 && ok;
    ok = o.magnifier->MagnifyWithWindow(run.source.data(), lens, run.destination.data(), 1.5, 100.0, 50.0) != 0 && ok;
    ok = o.magnifier->GetErrorText()[0] == '\0' && ok;

    o.flipVertical->Initialize(kSide, kSide);
    ok = o.flipVertical->Flip(run.destination.data(), 5) == 5 && ok;
    ok = o.flipVertical->GetErrorText()[0] == '\0' && ok;
    o.flipHorizontal->Initialize(kSide, kSide);
    ok = o.flipHorizontal->Flip(run.destination.data(), 6) == 6 && ok;
    ok = o.flipHorizontal->GetErrorText()[0] == '\0' && ok;
    run.calls += 30;
    if (!ok) run.wrongResults++;
}

[[gnu::always_inline]] inline void CallUnknownAndFactoryMethods(StackRun& run, const ClassObjects& o)
{
    bool ok = true;
    IUnknown* const interfaces[] = {o.zoom, o.rotate, o.level, o.magnifier, o.flipVertical, o.flipHorizontal, o.bicubic};
    for (IUnknown* itf : interfaces) {
        void* same = nullptr;
        ok = itf->QueryInterface(IID_IUnknown, &same) == S_OK && ok;
        if (same != nullptr) static_cast<IUnknown*>(same)->Release();
        ok = itf->AddRef() > 1 && ok;
        ok = itf->Release() > 0 && ok;
    }
    void* object = nullptr;
    ok = run.getClassObject(*o.cls->clsid, IID_IClassFactory, &object) == S_OK && ok;
    if (auto* factory = static_cast<IClassFactory*>(object)) {
        ok = factory->AddRef() == 2 && ok;
        ok = factory->Release() == 1 && ok;
        ok = factory->LockServer(TRUE) == S_OK && ok;
        ok = factory->LockServer(FALSE) == S_OK && ok;
        void* created = nullptr;
        ok = factory->CreateInstance(nullptr, ZYP_image::IID_IMagnifier, &created) == S_OK && ok;
        if (created != nullptr) static_cast<IUnknown*>(created)->Release();
        void* unknown = nullptr;
        ok = factory->QueryInterface(IID_IUnknown, &unknown) == S_OK && ok;
        if (unknown != nullptr) static_cast<IUnknown*>(unknown)->Release();
        ok = factory->Release() == 0 && ok;
    }
    // Objects are alive: the library must not agree to be unloaded.
    ok = run.canUnloadNow() == S_FALSE && ok;
    run.calls += 7 * 4 + 12;
    if (!ok) run.wrongResults++;
}

// Every method of every interface of every class, every export, run.rounds times.
[[gnu::noinline]] void CallEveryMethod(void* context)
{
    StackRun& run = *static_cast<StackRun*>(context);
    const std::uintptr_t before = ZYP_image::digest::StackPointer();
    for (int round = 0; round < run.rounds; ++round) {
        for (const ClassObjects& o : run.objects) {
            CallZoomMethods(run, o.zoom);
            CallZoomMethods(run, o.bicubic);
            CallOtherMethods(run, o);
            CallUnknownAndFactoryMethods(run, o);
        }
        // The registration exports too; the registry is left as it was.
        if (round == 0) {
            if (run.unregisterServer() != S_OK) run.wrongResults++;
            run.calls++;
        }
        if (run.registerServer() != S_OK) run.wrongResults++;
        run.calls++;
    }
    run.drift = static_cast<std::intptr_t>(ZYP_image::digest::StackPointer() - before);
}

template <class Interface>
Interface* CreateForStackRun(const ClassCase& cls, const IID& iid, const char* name)
{
    void* object = nullptr;
    const HRESULT hr = CreateThroughCom(*cls.clsid, iid, &object);
    Expect(hr == S_OK && object != nullptr, "stack check: CoCreateInstance(%s, %s) = 0x%08lX", cls.name, name,
           static_cast<unsigned long>(hr));
    return static_cast<Interface*>(object);
}

void CheckStackAcrossEveryCall()
{
    StackRun run{};
    run.rounds = 50;
    // Three planes of 16-bit samples at most, and room for every result of the run.
    run.source.resize(static_cast<std::size_t>(kSide) * kSide * 3 * 2);
    run.destination.resize(static_cast<std::size_t>(kSide) * kSide * 3 * 4);
    for (std::size_t i = 0; i < run.source.size(); ++i) run.source[i] = static_cast<unsigned char>(i * 37 % 251);
    const int samples[] = {1, 1, 3, 3};
    for (int c = 0; c < 4; ++c) {
        const ClassCase& cls = kClasses[c];
        ClassObjects o{&cls, samples[c], c == 1,
                       CreateForStackRun<ZYP_image::IZoom>(cls, ZYP_image::IID_IZoom, "IZoom"),
                       CreateForStackRun<ZYP_image::IRotate>(cls, ZYP_image::IID_IRotate, "IRotate"),
                       CreateForStackRun<ZYP_image::IWindowLevel>(cls, ZYP_image::IID_IWindowLevel, "IWindowLevel"),
                       CreateForStackRun<ZYP_image::IMagnifier>(cls, ZYP_image::IID_IMagnifier, "IMagnifier"),
                       CreateForStackRun<ZYP_image::IFlipVertical>(cls, ZYP_image::IID_IFlipVertical, "IFlipVertical"),
                       CreateForStackRun<ZYP_image::IFlipHorizontal>(cls, ZYP_image::IID_IFlipHorizontal, "IFlipHorizontal"),
                       CreateForStackRun<ZYP_image::IBicubicZoom>(cls, ZYP_image::IID_IBicubicZoom, "IBicubicZoom")};
        run.objects.push_back(o);
    }
    HMODULE module = GetModuleHandleA("ZYPDynamicOperations.dll");
    Expect(module != nullptr, "stack check: the DLL is not loaded");
    if (module != nullptr) {
        run.getClassObject = Export<GetClassObjectFn>(module, "DllGetClassObject");
        run.canUnloadNow = Export<PlainEntryFn>(module, "DllCanUnloadNow");
        run.registerServer = Export<PlainEntryFn>(module, "DllRegisterServer");
        run.unregisterServer = Export<PlainEntryFn>(module, "DllUnregisterServer");
    }
    bool complete = run.getClassObject && run.canUnloadNow && run.registerServer && run.unregisterServer;
    Expect(complete, "stack check: an export is missing by its plain name");
    for (const ClassObjects& o : run.objects) {
        complete = complete && o.zoom && o.rotate && o.level && o.magnifier && o.flipVertical && o.flipHorizontal &&
                   o.bicubic;
    }
    if (complete) {
        for (unsigned offset : ZYP_image::digest::kStackOffsets) {
            run.calls = 0;
            run.wrongResults = 0;
            run.drift = -1;
            ZYP_image::digest::CallWithStackOffset(&CallEveryMethod, &run, offset);
            Expect(run.drift == 0, "stack check at offset %u: the stack pointer moved by %ld bytes over %ld calls",
                   offset, static_cast<long>(run.drift), run.calls);
            Expect(run.wrongResults == 0, "stack check at offset %u: %d rounds of calls gave wrong results", offset,
                   run.wrongResults);
            std::fprintf(stderr, "stack check, entered %u bytes below a 16-byte boundary: %ld calls, stack pointer moved by %ld bytes\n",
                         offset, run.calls, static_cast<long>(run.drift));
        }
    }
    for (const ClassObjects& o : run.objects) {
        IUnknown* const interfaces[] = {o.zoom, o.rotate, o.level, o.magnifier, o.flipVertical, o.flipHorizontal, o.bicubic};
        for (IUnknown* itf : interfaces) {
            if (itf != nullptr) itf->Release();
        }
    }
}

int Registered(const char* libraryPath)
{
    CheckStackAcrossEveryCall();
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

int SideBySide(const char* libraryPath, bool progIdsPresent)
{
    CheckCreation();
    for (const ClassCase& cls : kClasses) CheckValue({ClassKey(*cls.clsid) + "\\InprocServer32", nullptr, libraryPath, true});
    // The COM runtime keeps the DLL loaded after the objects are gone: it is the one this host reached.
    char loaded[MAX_PATH] = {};
    HMODULE module = GetModuleHandleA("ZYPDynamicOperations.dll");
    const DWORD length = module != nullptr ? GetModuleFileNameA(module, loaded, sizeof loaded) : 0;
    Expect(length != 0 && _stricmp(loaded, libraryPath) == 0, "the DLL loaded is \"%s\", not %s", loaded, libraryPath);
    CheckProgIds(progIdsPresent);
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
    const std::string progIds = argc > 3 ? argv[3] : "";
    if (!((mode == "registered" && argc == 3) || (mode == "unregistered" && argc == 2) ||
          (mode == "side-by-side" && argc == 4 && (progIds == "present" || progIds == "absent")))) {
        std::fprintf(stderr,
                     "usage: windows_client registered <dll path> | windows_client side-by-side <dll path> "
                     "present|absent | windows_client unregistered\n");
        return 2;
    }
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init)) {
        std::fprintf(stderr, "FAIL: CoInitializeEx = 0x%08lX\n", static_cast<unsigned long>(init));
        return 1;
    }
    const int result = mode == "registered"     ? Registered(argv[2])
                       : mode == "side-by-side" ? SideBySide(argv[2], progIds == "present")
                                                : Unregistered();
    CoUninitialize();
    if (result != 0) std::fprintf(stderr, "windows_client %s: %d checks failed\n", mode.c_str(), result);
    return result == 0 ? 0 : 1;
}
