// The Windows loader's entry point for the DLL; the library's own entry callback
// does the work. The runtime's housekeeping makes every unload complete: a host
// may free and load the DLL again any number of times.
#include "Server/server_entry_points.h"
#include "platform/windows/dll_runtime/dll_runtime.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_THREAD_DETACH) ZYP_image::dll_runtime::OnThreadDetach();
    // A null reserved pointer: FreeLibrary, not the process ending (then nothing needs giving back).
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) ZYP_image::dll_runtime::OnUnload();
    return ZYP_image::DllEntryPoint(instance, reason, reserved);
}
