// The Windows loader's entry point for the DLL; the library's own entry callback
// does the work.
#include "Server/server_entry_points.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    return ZYP_image::DllEntryPoint(instance, reason, reserved);
}
