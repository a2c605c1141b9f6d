// What the statically linked C++ runtime keeps per thread and per process, given
// back when the loader detaches a thread or unloads the DLL. Without this, every
// load of the DLL that a host later frees would leave memory and a TLS slot behind.
#pragma once

#include <cstddef>

namespace ZYP_image::dll_runtime {

// The calling thread ends while the DLL is loaded.
void OnThreadDetach();

// The DLL is being freed (FreeLibrary), not the process ending: nothing of the
// DLL runs any more, and everything it took from the process goes back.
void OnUnload();

// Blocks of per-thread exception state taken from the heap so far (beyond the
// fixed ones); threads that end hand theirs back for reuse.
std::size_t AllocatedExceptionStateBlocks();

}  // namespace ZYP_image::dll_runtime
