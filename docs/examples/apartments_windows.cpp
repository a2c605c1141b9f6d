// Threads and apartments on Windows. The classes are registered "Apartment" and
// their interfaces have no proxies, so a thread in the multithreaded apartment
// cannot get them from CoCreateInstance. A dedicated single-threaded apartment
// thread that creates and uses the objects works, and so does loading the DLL
// and calling its DllGetClassObject directly.
#include <windows.h>
#include <objbase.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ZYPDynamicOperations.h"

using namespace ZYP_image;

namespace {

// Zooms a 100 x 100 image by 1.5 in a 200 x 200 rectangle; the bytes produced.
int ZoomOnce(IZoom* zoom)
{
    std::vector<unsigned char> image(100 * 100, 7), shown(150 * 150);
    zoom->Initialize(0, 0, 200, 200, 100, 100);
    return zoom->Zoom(image.data(), shown.data(), 1.5);
}

// One thread in a single-threaded apartment that owns the objects; other threads
// hand it work and wait for it.
class StaWorker {
public:
    StaWorker() : thread([this] { Serve(); }) {}
    ~StaWorker()
    {
        Run(nullptr);
        thread.join();
    }
    // Runs job on the worker thread and returns when it is done; null ends the worker.
    void Run(std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock(mutex);
        pending = job ? std::move(job) : std::function<void()>([this] { stop = true; });
        changed.notify_all();
        changed.wait(lock, [this] { return !pending; });
    }

private:
    void Serve()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        std::unique_lock<std::mutex> lock(mutex);
        while (!stop) {
            changed.wait(lock, [this] { return bool(pending); });
            pending();
            pending = nullptr;
            changed.notify_all();
        }
        lock.unlock();
        CoUninitialize();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> pending;
    bool stop = false;
    std::thread thread;
};

}  // namespace

int main()
{
    // Before this thread has joined an apartment, COM refuses.
    IUnknown* early = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ZYP8bit, nullptr, CLSCTX_INPROC_SERVER, IID_IZoom,
                                  reinterpret_cast<void**>(&early));
    std::printf("no apartment, CoCreateInstance: 0x%08lX\n", static_cast<unsigned long>(hr));
    if (SUCCEEDED(hr)) early->Release();

    // This thread joins the multithreaded apartment: COM creates the object in an
    // apartment of its own and cannot hand any of the interfaces across.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const struct {
        const char* name;
        const IID* iid;
    } interfaces[] = {{"IZoom", &IID_IZoom}, {"IRotate", &IID_IRotate}, {"IWindowLevel", &IID_IWindowLevel},
                      {"IMagnifier", &IID_IMagnifier}, {"IFlipVertical", &IID_IFlipVertical},
                      {"IFlipHorizontal", &IID_IFlipHorizontal}, {"IBicubicZoom", &IID_IBicubicZoom}};
    IZoom* zoom = nullptr;
    for (const auto& itf : interfaces) {
        IUnknown* object = nullptr;
        hr = CoCreateInstance(CLSID_ZYP8bit, nullptr, CLSCTX_INPROC_SERVER, *itf.iid,
                              reinterpret_cast<void**>(&object));
        std::printf("multithreaded apartment, CoCreateInstance for %s: 0x%08lX\n", itf.name,
                    static_cast<unsigned long>(hr));
        if (SUCCEEDED(hr)) object->Release();
    }
    // IUnknown itself crosses, but what it leads to does not.
    IUnknown* unknown = nullptr;
    hr = CoCreateInstance(CLSID_ZYP8bit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(&unknown));
    HRESULT asked = E_UNEXPECTED;
    if (SUCCEEDED(hr)) {
        asked = unknown->QueryInterface(IID_IZoom, reinterpret_cast<void**>(&zoom));
        if (SUCCEEDED(asked)) zoom->Release();
        unknown->Release();
    }
    std::printf("multithreaded apartment, CoCreateInstance for IUnknown: 0x%08lX, its QueryInterface for IZoom: "
                "0x%08lX\n", static_cast<unsigned long>(hr), static_cast<unsigned long>(asked));

    // The worker creates the object, uses it for this thread and releases it, all on its own thread.
    {
        StaWorker worker;
        worker.Run([&] {
            hr = CoCreateInstance(CLSID_ZYP8bit, nullptr, CLSCTX_INPROC_SERVER, IID_IZoom,
                                  reinterpret_cast<void**>(&zoom));
        });
        std::printf("single-threaded apartment worker, CoCreateInstance: 0x%08lX\n", static_cast<unsigned long>(hr));
        int bytes = 0;
        if (SUCCEEDED(hr)) worker.Run([&] { bytes = ZoomOnce(zoom); });
        std::printf("zoom on the worker for this thread: %d bytes\n", bytes);
        if (SUCCEEDED(hr)) worker.Run([&] { zoom->Release(); });
    }

    // Without the COM runtime: the registered DLL loaded by this thread itself.
    char path[MAX_PATH] = "";
    LONG size = sizeof path;
    RegQueryValueA(HKEY_CLASSES_ROOT, "CLSID\\{3460C9A7-EB87-4AFE-94B8-653167077015}\\InprocServer32", path, &size);
    HMODULE module = LoadLibraryA(path);
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(module ? GetProcAddress(module, "DllGetClassObject") : nullptr));
    IClassFactory* factory = nullptr;
    hr = getClassObject ? getClassObject(CLSID_ZYP8bit, IID_IClassFactory, reinterpret_cast<void**>(&factory))
                        : CLASS_E_CLASSNOTAVAILABLE;
    if (SUCCEEDED(hr)) {
        hr = factory->CreateInstance(nullptr, IID_IZoom, reinterpret_cast<void**>(&zoom));
        factory->Release();
    }
    std::printf("DllGetClassObject from this thread: 0x%08lX, zoom %d bytes\n", static_cast<unsigned long>(hr),
                SUCCEEDED(hr) ? ZoomOnce(zoom) : 0);
    if (SUCCEEDED(hr)) zoom->Release();
    if (module != nullptr) {
        auto canUnload =
            reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
        std::printf("DllCanUnloadNow after the last Release: 0x%08lX\n",
                    static_cast<unsigned long>(canUnload ? canUnload() : E_UNEXPECTED));
        FreeLibrary(module);
    }

    CoUninitialize();
    return 0;
}
