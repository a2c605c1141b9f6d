// The registry functions over the registry file. Every call reads the file
// afresh, so a key deleted by another process is seen at once; a handle names a
// key by its path and is valid only while it is in the handle table.
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/com_platform.h"
#include "platform/linux/registry_file.h"

using ZYP_image::registry::IsStorableName;
using ZYP_image::registry::LoadRegistry;
using ZYP_image::registry::ModifyRegistry;
using ZYP_image::registry::RegistryDocument;
using ZYP_image::registry::RegistryValue;

namespace {

constexpr const char* kClassesRootName = "HKEY_CLASSES_ROOT";
constexpr std::size_t kMaxKeyNameLength = 255;

// Maps handle values to key paths, with mutex guarding both the counter and the map. An entry
// holds only a path and does not keep the key alive: after a deletion the handle still resolves,
// and calls report the missing key until the handle is closed.
class HandleTable {
public:
    HKEY Add(std::string path)
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Tokens are never dereferenced, only compared; the predefined key's value is never handed out.
        nextToken += 16;
        // The first token is 0x10010 and later ones normally follow in steps of 16. Zero is
        // skipped because it would look like a null handle.
        if (nextToken == reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT) || nextToken == 0) nextToken += 16;
        paths.emplace(nextToken, std::move(path));
        return reinterpret_cast<HKEY>(nextToken);
    }

    bool Lookup(HKEY key, std::string* path)
    {
        if (key == HKEY_CLASSES_ROOT) {
            *path = kClassesRootName;
            return true;
        }
        std::lock_guard<std::mutex> guard(mutex);
        const auto it = paths.find(reinterpret_cast<std::uintptr_t>(key));
        if (it == paths.end()) return false;
        *path = it->second;
        // The path is copied under the lock, so the caller's copy survives another thread closing
        // the handle.
        return true;
    }

    bool Remove(HKEY key)
    {
        if (key == HKEY_CLASSES_ROOT) return true;
        std::lock_guard<std::mutex> guard(mutex);
        // erase returns 1 or 0, so closing the same handle twice fails the second time.
        return paths.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
    }

private:
    std::mutex mutex;
    std::uintptr_t nextToken = 0x10000;
    std::unordered_map<std::uintptr_t, std::string> paths;
};

HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

// base followed by the relative path subKey; an empty or null subKey names base itself.
LONG JoinPath(const std::string& base, LPCSTR subKey, std::string* path)
{
    *path = base;
    if (subKey == nullptr || subKey[0] == '\0') return ERROR_SUCCESS;
    const std::string_view relative(subKey);
    if (!IsStorableName(relative)) return ERROR_INVALID_PARAMETER;
    std::size_t start = 0;
    // Every part must have 1 to 255 characters, so a leading, trailing or doubled backslash is
    // refused. For "ab\c" the first round finds a backslash at 2 and length 2, then start is 3;
    // the second finds none, gets length 1 and leaves the loop.
    while (true) {
        const std::size_t end = relative.find('\\', start);
        const std::size_t length = (end == std::string_view::npos ? relative.size() : end) - start;
        if (length == 0) return ERROR_BAD_PATHNAME;
        if (length > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    path->push_back('\\');
    path->append(relative);
    return ERROR_SUCCESS;
}

// Key and path of a handle plus a relative path.
LONG ResolveKey(HKEY key, LPCSTR subKey, std::string* path)
{
    std::string base;
    if (!Handles().Lookup(key, &base)) return ERROR_INVALID_HANDLE;
    return JoinPath(base, subKey, path);
}

// A null and an empty name both mean the key's default value, which is stored under the empty
// name.
std::string_view ValueName(LPCSTR name) { return name == nullptr ? std::string_view() : std::string_view(name); }

}  // namespace

extern "C" {

// Opens the key, or creates it with any missing parents, and returns a new handle; *phkResult is
// written only on success.
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/, DWORD dwOptions,
                        REGSAM /*samDesired*/, const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                        PHKEY phkResult, LPDWORD lpdwDisposition)
{
    // Exceptions become error codes, since none may cross into callers of this C interface.
    try {
        if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
        // Every key is stored in the file; a key that vanishes with the session cannot be offered.
        if (dwOptions != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
        std::string base;
        if (!Handles().Lookup(hKey, &base)) return ERROR_INVALID_HANDLE;
        std::string path;
        LONG result = JoinPath(base, lpSubKey, &path);
        if (result != ERROR_SUCCESS) return result;

        DWORD disposition = REG_OPENED_EXISTING_KEY;
        // An existing key opens without the writers' lock, so reading works where writing cannot.
        RegistryDocument snapshot;
        // A failed read is not reported here: the call goes on to ModifyRegistry, whose result
        // decides.
        if (LoadRegistry(&snapshot) != ERROR_SUCCESS || !snapshot.Exists(path)) {
            result = ModifyRegistry([&](RegistryDocument& document, bool* changed) -> LONG {
                // The handle may outlive its key. Without this test CreateKey would bring the
                // deleted base back along with the new key.
                if (!document.Exists(base)) return ERROR_KEY_DELETED;
                *changed = document.CreateKey(path);
                // Another writer may have created the key since the snapshot; CreateKey then
                // returns false and the key counts as opened.
                disposition = *changed ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
                return ERROR_SUCCESS;
            });
            if (result != ERROR_SUCCESS) return result;
        }
        *phkResult = Handles().Add(std::move(path));
        if (lpdwDisposition != nullptr) *lpdwDisposition = disposition;
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_CANTWRITE;
    }
}

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM /*samDesired*/, PHKEY phkResult)
{
    try {
        if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
        std::string path;
        LONG result = ResolveKey(hKey, lpSubKey, &path);
        if (result != ERROR_SUCCESS) return result;
        RegistryDocument document;
        result = LoadRegistry(&document);
        if (result != ERROR_SUCCESS) return result;
        if (!document.Exists(path)) return ERROR_FILE_NOT_FOUND;
        *phkResult = Handles().Add(std::move(path));
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_CANTREAD;
    }
}

// Stores the bytes as given, without adding or checking a terminating NUL, so cbData has to count
// it for a string, as SetDefaultValueToPath does with length + 1.
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                       DWORD cbData)
{
    try {
        if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
        const std::string_view name = ValueName(lpValueName);
        if (!IsStorableName(name)) return ERROR_INVALID_PARAMETER;
        std::string path;
        if (!Handles().Lookup(hKey, &path)) return ERROR_INVALID_HANDLE;
        return ModifyRegistry([&](RegistryDocument& document, bool* changed) -> LONG {
            // SetValue adds a missing section, so without this test a write through a stale handle
            // would recreate a deleted key.
            if (!document.Exists(path)) return ERROR_KEY_DELETED;
            *changed = document.SetValue(path, name, dwType, lpData, cbData);
            return ERROR_SUCCESS;
        });
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_CANTWRITE;
    }
}

// With a null lpData the call reports only type and size, so a caller can ask first and then pass
// a buffer of that size. The file is read again each time, so the size may have grown in between.
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    try {
        if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
        std::string path;
        if (!Handles().Lookup(hKey, &path)) return ERROR_INVALID_HANDLE;
        RegistryDocument document;
        const LONG result = LoadRegistry(&document);
        if (result != ERROR_SUCCESS) return result;
        if (!document.Exists(path)) return ERROR_KEY_DELETED;
        const RegistryValue* value = document.FindValue(path, ValueName(lpValueName));
        if (value == nullptr) return ERROR_FILE_NOT_FOUND;

        if (lpType != nullptr) *lpType = value->type;
        if (lpcbData == nullptr) return ERROR_SUCCESS;
        const DWORD size = static_cast<DWORD>(value->data.size());
        if (lpData != nullptr) {
            // For a 40-byte value and a 10-byte buffer, *lpcbData becomes 40 and nothing is
            // copied; the type has been stored already.
            if (*lpcbData < size) {
                *lpcbData = size;
                return ERROR_MORE_DATA;
            }
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (size != 0) std::memcpy(lpData, value->data.data(), size);
        }
        *lpcbData = size;
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_CANTREAD;
    }
}

// dwIndex counts into the sorted subkey names, which are built afresh on each call. Deleting a
// subkey therefore moves the later ones down: after index 0 is deleted, its successor has index 0.
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    try {
        if (lpName == nullptr || lpcchName == nullptr) return ERROR_INVALID_PARAMETER;
        std::string path;
        if (!Handles().Lookup(hKey, &path)) return ERROR_INVALID_HANDLE;
        RegistryDocument document;
        const LONG result = LoadRegistry(&document);
        if (result != ERROR_SUCCESS) return result;
        if (!document.Exists(path)) return ERROR_KEY_DELETED;
        const std::vector<std::string> names = document.SubkeyNames(path);
        if (dwIndex >= names.size()) return ERROR_NO_MORE_ITEMS;

        const std::string& name = names[dwIndex];
        // *lpcchName counts the NUL on input but not on output: a name of 5 characters needs 6 and
        // returns 5. A caller has to reset it before the next call.
        if (name.size() >= *lpcchName) return ERROR_MORE_DATA;
        std::memcpy(lpName, name.c_str(), name.size() + 1);
        *lpcchName = static_cast<DWORD>(name.size());
        // Keys carry no class text and no write time here.
        if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = '\0';
        if (lpcchClass != nullptr) *lpcchClass = 0;
        if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_CANTREAD;
    }
}

// Deletes one key with its values. A null name is refused, while an empty one names the key of
// hKey itself, as in JoinPath.
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    try {
        if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
        std::string path;
        const LONG result = ResolveKey(hKey, lpSubKey, &path);
        if (result != ERROR_SUCCESS) return result;
        // A root cannot be deleted.
        if (path.find('\\') == std::string::npos) return ERROR_ACCESS_DENIED;
        return ModifyRegistry([&](RegistryDocument& document, bool* changed) -> LONG {
            if (!document.Exists(path)) return ERROR_FILE_NOT_FOUND;
            // Children have to go first; otherwise the key would still exist through the sections
            // below it.
            if (!document.SubkeyNames(path).empty()) return ERROR_ACCESS_DENIED;
            document.DeleteLeafKey(path);
            *changed = true;
            return ERROR_SUCCESS;
        });
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_CANTWRITE;
    }
}

// Drops the handle only; the key in the file is not touched.
LSTATUS RegCloseKey(HKEY hKey)
{
    try {
        return Handles().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    } catch (...) {
        return ERROR_INVALID_HANDLE;
    }
}

}  // extern "C"
