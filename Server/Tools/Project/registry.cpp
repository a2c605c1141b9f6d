#include "Server/Tools/Project/registry.h"

#include <cstdio>
#include <cstring>

#include "platform/module_path_value.h"

namespace ZYP_image {

namespace {

constexpr const char* kInprocServer = "InprocServer32";
constexpr const char* kThreadingModelName = "ThreadingModel";
constexpr const char* kThreadingModel = "Apartment";
constexpr int kSubkeyNameSize = 256;
// Longer than any key path this unit writes; a longer one is refused, never cut.
constexpr int kKeyPathSize = 1024;

#ifndef NDEBUG
void ReportBrokenInvariant(const char* condition)
{
    std::fprintf(stderr, "registration: broken invariant: %s\n", condition);
}
#define ZYP_INVARIANT(condition) ((condition) ? true : (ReportBrokenInvariant(#condition), false))
#else
#define ZYP_INVARIANT(condition) ((condition) ? true : false)
#endif

// "CLSID\{...}" into a buffer of at least kKeyPathSize.
bool ClassKeyPath(REFCLSID clsid, char* path)
{
    char clsidText[CLSID_STRING_SIZE];
    if (!ClsidToText(clsid, clsidText, CLSID_STRING_SIZE)) return false;
    std::snprintf(path, kKeyPathSize, "CLSID\\%s", clsidText);
    return true;
}

bool IsRemoved(LONG lResult) { return lResult == ERROR_SUCCESS || lResult == ERROR_FILE_NOT_FOUND; }

// Creates or opens keyPath, or keyPath\subkey, and hands it to writeValue
// (HKEY -> the platform's result). False when the key could not be had or the
// value not written.
template <typename WriteValue>
bool WriteClassesRootEntry(const char* keyPath, const char* subkey, WriteValue writeValue)
{
    if (keyPath == nullptr) return false;
    char path[kKeyPathSize];
    const int length = subkey != nullptr ? std::snprintf(path, sizeof(path), "%s\\%s", keyPath, subkey)
                                         : std::snprintf(path, sizeof(path), "%s", keyPath);
    if (length < 0 || length >= kKeyPathSize) return false;

    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG written = writeValue(key);
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

// The library's path as the default value of keyPath\subkey, in the platform's own path characters.
bool WriteClassesRootPath(const char* keyPath, const char* subkey, const ModulePath& modulePath)
{
    return WriteClassesRootEntry(keyPath, subkey, [&](HKEY key) { return SetDefaultValueToPath(key, modulePath); });
}

}  // namespace

bool ClsidToText(REFCLSID clsid, char* text, int length)
{
    if (!ZYP_INVARIANT(length >= CLSID_STRING_SIZE)) {
        if (text != nullptr && length > 0) text[0] = '\0';
        return false;
    }
    LPOLESTR wide = nullptr;
    const HRESULT hr = StringFromCLSID(clsid, &wide);
    if (!ZYP_INVARIANT(SUCCEEDED(hr))) {
        text[0] = '\0';
        return false;
    }
    // The text is plain ASCII; anything else would be the platform's fault and is not copied as is.
    int i = 0;
    for (; i < length - 1 && wide[i] != 0; ++i) {
        text[i] = wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
    }
    text[i] = '\0';
    CoTaskMemFree(wide);
    return true;
}

bool WriteClassesRootValue(const char* keyPath, const char* subkey, const char* data, const char* valueName)
{
    if (data == nullptr) return false;
    return WriteClassesRootEntry(keyPath, subkey, [&](HKEY key) {
        return RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                              static_cast<DWORD>(std::strlen(data) + 1));
    });
}

HRESULT RegisterClassEntries(HMODULE module, REFCLSID clsid, const char* friendlyName,
                             const char* versionIndependentProgID, const char* progID)
{
    ModulePath modulePath;
    const DWORD dwResult = ReadModulePath(module, &modulePath);
    if (!ZYP_INVARIANT(dwResult != 0)) return E_UNEXPECTED;
    // A path cut to fit would register a file that is not the library.
    if (dwResult >= kModulePathSize) return SELFREG_E_CLASS;

    char clsidText[CLSID_STRING_SIZE];
    if (!ClsidToText(clsid, clsidText, CLSID_STRING_SIZE)) return E_UNEXPECTED;
    char classKey[kKeyPathSize];
    std::snprintf(classKey, sizeof(classKey), "CLSID\\%s", clsidText);

    // Every entry is tried, so one failure leaves as much written as it can for the caller to undo.
    bool written = true;
    written &= WriteClassesRootValue(classKey, nullptr, friendlyName, nullptr);
    written &= WriteClassesRootPath(classKey, kInprocServer, modulePath);
    written &= WriteClassesRootValue(classKey, kInprocServer, kThreadingModel, kThreadingModelName);
    written &= WriteClassesRootValue(classKey, "ProgID", progID, nullptr);
    written &= WriteClassesRootValue(classKey, "VersionIndependentProgID", versionIndependentProgID, nullptr);
    written &= WriteClassesRootValue(versionIndependentProgID, nullptr, friendlyName, nullptr);
    written &= WriteClassesRootValue(versionIndependentProgID, "CLSID", clsidText, nullptr);
    written &= WriteClassesRootValue(versionIndependentProgID, "CurVer", progID, nullptr);
    written &= WriteClassesRootValue(progID, nullptr, friendlyName, nullptr);
    written &= WriteClassesRootValue(progID, "CLSID", clsidText, nullptr);
    return written ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterClassEntries(REFCLSID clsid, const char* versionIndependentProgID, const char* progID)
{
    char classKey[kKeyPathSize];
    if (!ClassKeyPath(clsid, classKey)) return E_UNEXPECTED;

    // All three are tried; what can be removed is removed even when one fails.
    bool removed = IsRemoved(DeleteKeyTree(HKEY_CLASSES_ROOT, classKey));
    removed &= IsRemoved(DeleteKeyTree(HKEY_CLASSES_ROOT, versionIndependentProgID));
    removed &= IsRemoved(DeleteKeyTree(HKEY_CLASSES_ROOT, progID));
    return removed ? S_OK : SELFREG_E_CLASS;
}

LONG DeleteKeyTree(HKEY parentKey, const char* name)
{
    HKEY key = nullptr;
    LONG lResult = RegOpenKeyExA(parentKey, name, 0, KEY_ALL_ACCESS, &key);
    if (lResult != ERROR_SUCCESS) return lResult;

    char subkeyName[kSubkeyNameSize];
    while (true) {
        DWORD size = kSubkeyNameSize;
        if (RegEnumKeyExA(key, 0, subkeyName, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        lResult = DeleteKeyTree(key, subkeyName);
        if (lResult != ERROR_SUCCESS) {
            RegCloseKey(key);
            return lResult;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyA(parentKey, name);
}

}  // namespace ZYP_image
