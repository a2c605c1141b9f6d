// Where the registry file lives and how it is read and changed. Readers take a
// snapshot without locking (every change replaces the file whole, by rename);
// writers serialise on an flock of "<file>.lock", so changes from several
// processes at once all land.
#pragma once

#include <functional>
#include <string>

#include "platform/linux/registry_document.h"

namespace ZYP_image::registry {

// ZYP_REGISTRY_FILE, else $XDG_DATA_HOME/ZYPDynamicOperations/registry.reg, else
// the same below ~/.local/share. False when no home folder is known.
bool RegistryFilePath(std::string* path);

// The current contents; a missing file (or folder) is an empty registry.
// ERROR_BADDB for a file that cannot be parsed, ERROR_CANTREAD when it cannot be read.
LONG LoadRegistry(RegistryDocument* document);

// Runs change on the current contents under the writers' lock. change returns a
// result code and sets *changed; the file is replaced only on ERROR_SUCCESS with
// *changed true, through a flushed temporary file in the same folder. A file that
// cannot be parsed is left as it is (ERROR_BADDB); missing folders are created.
LONG ModifyRegistry(const std::function<LONG(RegistryDocument&, bool* changed)>& change);

}  // namespace ZYP_image::registry
