// The registry file's contents in memory: REGEDIT4 text parsed into keys and
// values and written back. Keys are full paths ("HKEY_CLASSES_ROOT\CLSID\..."),
// compared case-insensitively and kept in their spelling and file order, so
// whatever other software wrote survives a rewrite.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/system_services.h"

namespace ZYP_image::registry {

struct RegistryValue {
    std::string name;  // empty: the key's default value
    DWORD type = REG_NONE;
    std::vector<unsigned char> data;
};

struct RegistryKey {
    std::string path;
    std::vector<RegistryValue> values;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Names that the line-based file could not hold (line breaks) are refused.
bool IsStorableName(std::string_view name);

class RegistryDocument {
public:
    // False, leaving *out untouched, for text that is not REGEDIT4 as this file writes it
    // (or as the registry editor exports it). An empty text is an empty registry.
    static bool Parse(std::string_view text, RegistryDocument* out);
    std::string Serialize() const;

    // A key exists when it has a section of its own or something below it does;
    // a path of one segment (a root) always exists.
    bool Exists(std::string_view path) const;
    // Adds sections for path and every missing ancestor; false when it existed already.
    bool CreateKey(std::string_view path);
    // Names of the direct subkeys in case-insensitive order.
    std::vector<std::string> SubkeyNames(std::string_view path) const;
    // Removes a key that has no subkeys, with its values; its parent keeps existing.
    void DeleteLeafKey(std::string_view path);

    const RegistryValue* FindValue(std::string_view path, std::string_view name) const;
    // False when the stored value was already exactly this.
    bool SetValue(std::string_view path, std::string_view name, DWORD type, const unsigned char* data,
                  std::size_t size);

    const std::vector<RegistryKey>& Keys() const { return keys; }

private:
    RegistryKey* FindSection(std::string_view path);
    const RegistryKey* FindSection(std::string_view path) const;
    RegistryKey* AddSection(std::string_view path);
    std::string SpelledAsStored(std::string_view path) const;

    std::vector<RegistryKey> keys;
};

}  // namespace ZYP_image::registry
