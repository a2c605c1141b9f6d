// The registration unit: writes and removes the registry entries of one COM
// class below HKEY_CLASSES_ROOT. Used only by DllRegisterServer and DllUnregisterServer.
#pragma once

#include "platform/com_platform.h"

namespace ZYP_image {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and its NUL.
constexpr int CLSID_STRING_SIZE = 39;

// The ten entries of the class: its key, InprocServer32 (path, threading model),
// ProgID, VersionIndependentProgID, and both ProgID keys naming this class.
// S_OK; SELFREG_E_CLASS when an entry could not be written; E_UNEXPECTED when
// the library's path or the class text cannot be had.
HRESULT RegisterClassEntries(HMODULE module, REFCLSID clsid, const char* friendlyName,
                             const char* versionIndependentProgID, const char* progID);

// Removes the class key and both ProgID keys with everything below them. Keys
// that are not there count as removed. S_OK; SELFREG_E_CLASS when a deletion
// failed otherwise; E_UNEXPECTED when the class text cannot be had.
HRESULT UnregisterClassEntries(REFCLSID clsid, const char* versionIndependentProgID, const char* progID);

// The class text into text[0..length); false (and an empty text when length > 0)
// when the buffer is shorter than CLSID_STRING_SIZE or the conversion fails.
bool ClsidToText(REFCLSID clsid, char* text, int length);

// Creates or opens keyPath, or keyPath\subkey when subkey is given, and writes
// data with its NUL as a string value (the default value when valueName is null).
// False when the key could not be created or the value not written.
bool WriteClassesRootValue(const char* keyPath, const char* subkey, const char* data, const char* valueName);

// Deletes name below parentKey with all its subkeys, depth first; the first
// failure stops it. The platform's result: 0, or 2 when name does not exist.
LONG DeleteKeyTree(HKEY parentKey, const char* name);

}  // namespace ZYP_image
