#include "Server/server_entry_points.h"

#include "Server/module_state.h"
#include "platform/worker_pool.h"

namespace ZYP_image {

BOOL STDAPICALLTYPE DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH) moduleHandle = instance;
    return 1;
}

}  // namespace ZYP_image

using namespace ZYP_image;

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    if (InterlockedExchangeAdd(&objectCount, 0) != 0) return S_FALSE;
    if (InterlockedExchangeAdd(&lockCount, 0) != 0) return S_FALSE;
    // The last release may still be joining the workers on another thread.
    if (RunningWorkers() != 0) return S_FALSE;
    return S_OK;
}
