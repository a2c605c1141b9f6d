// Registers copies of the DLL from folders with characters outside the ANSI
// code page and from long paths, and checks what the registry then says:
//
//   registration_paths <the built DLL>
//
// Each case copies the DLL into its own folder next to the given one, registers
// it (through regsvr32 as a user would, or by calling DllRegisterServer), reads
// every class's InprocServer32 path back with RegQueryValueExW and compares it
// with the copy's real path, creates every class through CoCreateInstance and
// checks that the copy is what got loaded (for paths the COM runtime can read:
// at most MAX_PATH characters), and unregisters. A path too long for
// registration's buffer must fail with SELFREG_E_CLASS and leave nothing behind.
// Run it with nothing registered. Exit status 0 when every check holds.
#include <windows.h>
#include <objbase.h>
#include <olectl.h>

#include <cstdio>
#include <string>

#include "ZYPDynamicOperations.h"
#include "support/expect_report.h"

namespace {

using zyp_test::Expect;
using zyp_test::failures;

// For messages: the console's code page could not show the path either.
std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

struct ClassCase {
    const char* name;
    const CLSID* clsid;
    const wchar_t* key;
};

const ClassCase kClasses[] = {
    {"8bit", &ZYP_image::CLSID_ZYP8bit, L"CLSID\\{3460C9A7-EB87-4AFE-94B8-653167077015}"},
    {"16bit", &ZYP_image::CLSID_ZYP16bit, L"CLSID\\{D32FA578-1D2E-4706-9CCC-F10374B94AA1}"},
    {"24bit", &ZYP_image::CLSID_ZYP24bit, L"CLSID\\{A2C4F9E0-FBF0-4588-B8B0-EC4F7B24CD95}"},
    {"8bitThreeChannels", &ZYP_image::CLSID_ZYP8bitThreeChannels,
     L"CLSID\\{B647A2C1-7502-4971-95B1-264E25DC653A}"},
};
const wchar_t* const kProgIdKeys[] = {L"ZYPDynamicOperations", L"ZYPDynamicOperations.1"};
const wchar_t kDllName[] = L"ZYPDynamicOperations.dll";
// Registration's buffer, in characters with the NUL.
constexpr std::size_t kPathBuffer = 512;

bool KeyExists(const std::wstring& path)
{
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool NothingRegistered()
{
    for (const ClassCase& cls : kClasses) {
        if (KeyExists(cls.key)) return false;
    }
    for (const wchar_t* key : kProgIdKeys) {
        if (KeyExists(key)) return false;
    }
    return true;
}

// base\lead... \ZYPDynamicOperations.dll with the folder name padded with 'p' to
// a path of total characters; parts of at most about 200, as a folder name must be short.
std::wstring PathOfLength(const std::wstring& base, const std::wstring& lead, std::size_t total)
{
    std::wstring folder = base + L"\\" + lead;
    const std::size_t nameLength = 1 + (sizeof(kDllName) / sizeof(wchar_t) - 1);
    // A base folder too deep for the length asked for: no path, so the case fails loudly.
    if (folder.size() + nameLength > total) return L"";
    std::size_t partLength = lead.size();
    while (folder.size() + nameLength < total) {
        // A new part when this one is full, unless it would stay empty.
        if (partLength >= 200 && folder.size() + nameLength + 1 < total) {
            folder += L'\\';
            partLength = 0;
        }
        folder += L'p';
        ++partLength;
    }
    return folder + L"\\" + kDllName;
}

bool CreateFolders(const std::wstring& file)
{
    if (file.empty()) return false;
    for (std::size_t at = file.find(L'\\', 3); at != std::wstring::npos; at = file.find(L'\\', at + 1)) {
        const std::wstring folder = file.substr(0, at);
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

using EntryPoint = HRESULT(STDAPICALLTYPE*)();

// Loads the DLL at path and calls one of its exports.
HRESULT CallExport(const std::wstring& path, const char* name)
{
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    auto entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    const HRESULT hr = entry != nullptr ? entry() : E_NOTIMPL;
    FreeLibrary(module);
    return hr;
}

DWORD RunRegsvr32(const std::wstring& arguments)
{
    std::wstring command = L"regsvr32.exe " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return GetLastError() | 0x80000000u;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// Every class's InprocServer32 default value: REG_SZ, exactly path, stored with its NUL.
void CheckRegisteredPath(const std::wstring& path)
{
    for (const ClassCase& cls : kClasses) {
        HKEY key = nullptr;
        const std::wstring keyPath = std::wstring(cls.key) + L"\\InprocServer32";
        LONG rc = RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key);
        Expect(rc == ERROR_SUCCESS, "%s: no InprocServer32 key (%ld)", cls.name, static_cast<long>(rc));
        if (rc != ERROR_SUCCESS) continue;
        wchar_t data[kPathBuffer + 16] = {};
        DWORD type = 0;
        DWORD bytes = sizeof data - sizeof(wchar_t);
        rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
        RegCloseKey(key);
        Expect(rc == ERROR_SUCCESS, "%s: RegQueryValueExW = %ld", cls.name, static_cast<long>(rc));
        if (rc != ERROR_SUCCESS) continue;
        Expect(type == REG_SZ, "%s: type %lu, not REG_SZ", cls.name, static_cast<unsigned long>(type));
        Expect(bytes == (path.size() + 1) * sizeof(wchar_t), "%s: %lu bytes stored, expected %u", cls.name,
               static_cast<unsigned long>(bytes), static_cast<unsigned>((path.size() + 1) * sizeof(wchar_t)));
        Expect(path == data, "%s: registered \"%s\", the DLL is \"%s\"", cls.name, Utf8(data).c_str(),
               Utf8(path).c_str());
    }
}

// The COM runtime loads the copy at path for every class, and it works.
void CheckCreation(const std::wstring& path)
{
    for (const ClassCase& cls : kClasses) {
        ZYP_image::IZoom* zoom = nullptr;
        const HRESULT hr = CoCreateInstance(*cls.clsid, nullptr, CLSCTX_INPROC_SERVER, ZYP_image::IID_IZoom,
                                            reinterpret_cast<void**>(&zoom));
        Expect(hr == S_OK && zoom != nullptr, "CoCreateInstance(%s) = 0x%08lX", cls.name,
               static_cast<unsigned long>(hr));
        if (FAILED(hr) || zoom == nullptr) continue;
        Expect(zoom->Initialize(0, 0, 40, 30, 10, 20) && zoom->GetBufferSize(2.0) > 0, "%s: IZoom does not work",
               cls.name);
        wchar_t loaded[kPathBuffer + 16] = {};
        HMODULE module = GetModuleHandleW(kDllName);
        const DWORD length = module != nullptr ? GetModuleFileNameW(module, loaded, kPathBuffer + 16) : 0;
        Expect(length > 0 && path == loaded, "%s: the COM runtime loaded \"%s\", not \"%s\"", cls.name,
               Utf8(loaded).c_str(), Utf8(path).c_str());
        zoom->Release();
    }
    CoFreeUnusedLibrariesEx(0, 0);
}

enum class How { Regsvr32, Export };

enum class Expected {
    Works,       // registered exactly, and every class can be created
    Registered,  // registered exactly; longer than the COM runtime reads a server path (MAX_PATH)
    Refused,     // SELFREG_E_CLASS and nothing left behind
};

struct PathCase {
    const char* name;
    std::wstring path;
    How how;
    Expected expected;
};

void CheckOutsideAnsiCodePage(const std::wstring& path)
{
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, nullptr, 0, nullptr, &lost);
    Expect(lost != FALSE, "\"%s\" is inside the ANSI code page %u: this case proves nothing", Utf8(path).c_str(),
           GetACP());
}

void RunCase(const std::wstring& source, const PathCase& c)
{
    std::fprintf(stdout, "-- %s (%u characters)\n", c.name, static_cast<unsigned>(c.path.size()));
    const bool copied = CreateFolders(c.path) && CopyFileW(source.c_str(), c.path.c_str(), FALSE);
    Expect(copied, "%s: cannot copy the DLL to \"%s\" (%lu)", c.name, Utf8(c.path).c_str(), GetLastError());
    if (!copied) return;

    if (c.expected == Expected::Refused) {
        const HRESULT hr = CallExport(c.path, "DllRegisterServer");
        Expect(hr == SELFREG_E_CLASS, "%s: DllRegisterServer = 0x%08lX, expected SELFREG_E_CLASS", c.name,
               static_cast<unsigned long>(hr));
        Expect(NothingRegistered(), "%s: a failed registration left entries behind", c.name);
        return;
    }
    // Registers (or unregisters) the copy the case's way.
    auto apply = [&](bool unregister) {
        if (c.how == How::Regsvr32) {
            const DWORD status = RunRegsvr32(std::wstring(unregister ? L"/u " : L"") + L"/s \"" + c.path + L"\"");
            Expect(status == 0, "%s: regsvr32%s /s = %lu", c.name, unregister ? " /u" : "",
                   static_cast<unsigned long>(status));
        } else {
            const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
            const HRESULT hr = CallExport(c.path, entry);
            Expect(hr == S_OK, "%s: %s = 0x%08lX", c.name, entry, static_cast<unsigned long>(hr));
        }
    };
    apply(false);
    CheckRegisteredPath(c.path);
    if (c.expected == Expected::Works) CheckCreation(c.path);
    Expect(GetModuleHandleW(kDllName) == nullptr, "%s: the DLL is still loaded", c.name);
    apply(true);
    Expect(NothingRegistered(), "%s: entries left after unregistration", c.name);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: registration_paths <the built DLL>\n");
        return 2;
    }
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(argv[1], MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH || GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "registration_paths: no DLL at %s\n", Utf8(argv[1]).c_str());
        return 2;
    }
    const std::wstring source = full;
    const std::wstring base = source.substr(0, source.rfind(L'\\')) + L"\\paths";
    // Chinese "test folder", Russian "Ivan", and a character beyond the 16-bit range (a surrogate pair).
    const std::wstring wideFolder = L"\u6D4B\u8BD5 \u76EE\u5F55\\\u0418\u0432\u0430\u043D \U0002000B";
    const PathCase cases[] = {
        {"CJK and Cyrillic folder with spaces, through regsvr32", base + L"\\" + wideFolder + L"\\" + kDllName,
         How::Regsvr32, Expected::Works},
        {"259 characters (the longest plain Windows path)", PathOfLength(base, L"\u041F\u0443\u0442\u044C", 259),
         How::Export, Expected::Works},
        {"511 characters (the longest that fits)", PathOfLength(base, L"\u6700\u957F", kPathBuffer - 1),
         How::Export, Expected::Registered},
        {"512 characters (too long)", PathOfLength(base, L"\u592A\u957F", kPathBuffer), How::Export,
         Expected::Refused},
    };

    if (!NothingRegistered()) {
        std::fprintf(stderr, "registration_paths: the classes are registered already; run it with nothing registered\n");
        return 2;
    }
    CheckOutsideAnsiCodePage(cases[0].path);
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init)) {
        std::fprintf(stderr, "FAIL: CoInitializeEx = 0x%08lX\n", static_cast<unsigned long>(init));
        return 1;
    }
    for (const PathCase& c : cases) RunCase(source, c);
    CoUninitialize();
    if (failures != 0) std::fprintf(stderr, "registration_paths: %d checks failed\n", failures.load());
    return failures == 0 ? 0 : 1;
}
