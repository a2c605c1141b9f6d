// The library as a host loads it, under the settings a user gives: large calls
// start worker threads, the last release ends them, the library then unloads
// with no thread of it left, and ZYP_THREADS and ZYP_SIMD change how many
// threads work but never a byte of the results.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZYPDynamicOperations.h"

using namespace ZYP_image;

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFn = HRESULT (*)();

int ProcessThreads()
{
    int n = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    while (dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.') ++n;
    closedir(tasks);
    return n;
}

// Each call produces 4 MiB or more, so it splits when threads are allowed.
constexpr std::int32_t kSide = 1024;

template <class Interface>
Interface* Query(IUnknown* object, const IID& iid)
{
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, &out), S_OK);
    return static_cast<Interface*>(out);
}

struct HostRun {
    std::vector<unsigned char> bytes;  // every call's output, one after another
    int workers = -1;                  // threads beyond the host's while the object lived
    bool unloaded = false;
    int threadsAfter = -1;
};

// Loads the library with the given settings, makes one large call of each kind
// through one object, releases it and unloads.
HostRun LoadUseAndUnload(const char* threads, const char* simd)
{
    auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    set("ZYP_THREADS", threads);
    set("ZYP_SIMD", simd);
    HostRun run;
    const int before = ProcessThreads();
    void* library = dlopen(ZYP_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    if (library == nullptr) return run;
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(library, "DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<CanUnloadNowFn>(dlsym(library, "DllCanUnloadNow"));
    void* out = nullptr;
    EXPECT_EQ(getClassObject(CLSID_ZYP24bit, IID_IClassFactory, &out), S_OK);
    auto* factory = static_cast<IClassFactory*>(out);
    IUnknown* object = nullptr;
    if (factory != nullptr) {
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
        factory->Release();
    }
    // Neither loading nor creating starts a thread.
    EXPECT_EQ(ProcessThreads(), before);
    if (object != nullptr) {
        std::vector<unsigned char> image(std::size_t(kSide) * kSide * 3);
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
        auto keep = [&run](const std::vector<unsigned char>& v) { run.bytes.insert(run.bytes.end(), v.begin(), v.end()); };

        auto* zoom = Query<IZoom>(object, IID_IZoom);
        zoom->Initialize(0, 0, 2 * kSide, 2 * kSide, kSide, kSide);
        std::vector<unsigned char> zoomed(static_cast<std::size_t>(zoom->GetBufferSize(1.5)));
        EXPECT_GT(zoom->Zoom(image.data(), zoomed.data(), 1.5), 0);
        keep(zoomed);
        zoom->Release();

        auto* bicubic = Query<IBicubicZoom>(object, IID_IBicubicZoom);
        bicubic->Initialize(0, 0, 2 * kSide, 2 * kSide, kSide, kSide);
        std::vector<unsigned char> cubic(static_cast<std::size_t>(bicubic->GetBufferSizeXY(1.3, 1.7)));
        EXPECT_GT(bicubic->ZoomXY(image.data(), cubic.data(), 1.3, 1.7), 0);
        keep(cubic);
        bicubic->Release();

        auto* rotate = Query<IRotate>(object, IID_IRotate);
        rotate->Initialize(0, 0, kSide, kSide, kSide, kSide);
        std::vector<unsigned char> turned(static_cast<std::size_t>(rotate->GetBufferSize(270.0)));
        EXPECT_GT(rotate->Rotate(image.data(), turned.data(), 270.0), 0);
        keep(turned);
        rotate->Release();

        auto* level = Query<IWindowLevel>(object, IID_IWindowLevel);
        level->Initialize(3, kSide, kSide, 0, 7, 1.0f, 0.0f);
        std::vector<unsigned char> windowed(static_cast<std::size_t>(level->GetOutputSize()));
        EXPECT_GT(level->ApplyWindow(image.data(), static_cast<std::int32_t>(windowed.size()), windowed.data(), 90.0, 120.0), 0);
        keep(windowed);
        level->Release();

        auto* flip = Query<IFlipVertical>(object, IID_IFlipVertical);
        flip->Initialize(kSide, kSide);
        std::vector<unsigned char> flipped = image;
        EXPECT_EQ(flip->Flip(flipped.data(), 1), 1);
        keep(flipped);
        flip->Release();

        run.workers = ProcessThreads() - before;
        EXPECT_EQ(canUnloadNow(), S_FALSE);
        EXPECT_EQ(object->Release(), 0u);
    }
    EXPECT_EQ(canUnloadNow(), S_OK);
    EXPECT_EQ(dlclose(library), 0);
    run.unloaded = dlopen(ZYP_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD) == nullptr;
    run.threadsAfter = ProcessThreads() - before;
    unsetenv("ZYP_THREADS");
    unsetenv("ZYP_SIMD");
    return run;
}

TEST(HostThreads, SettingsChangeTheWorkersButNoByteAndTheLibraryUnloadsWithoutThem)
{
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const HostRun reference = LoadUseAndUnload("1", "scalar");
    ASSERT_FALSE(reference.bytes.empty());
    EXPECT_EQ(reference.workers, 0);
    const struct {
        const char* threads;
        const char* simd;
        int workers;  // -1: as many as the processors allow, up to the default cap
    } kSettings[] = {{nullptr, nullptr, -1}, {"3", nullptr, 2}, {"2", "sse2", 1}, {nullptr, "scalar", -1},
                     {"1", nullptr, 0}, {"8", "avx2", 7}};
    for (const auto& s : kSettings) {
        SCOPED_TRACE(std::string("ZYP_THREADS=") + (s.threads ? s.threads : "(unset)") +
                     " ZYP_SIMD=" + (s.simd ? s.simd : "(unset)"));
        const HostRun run = LoadUseAndUnload(s.threads, s.simd);
        EXPECT_TRUE(run.bytes == reference.bytes);
        const long allowed = s.workers >= 0 ? s.workers + 1 : (processors < 8 ? processors : 8);
        const long most = std::min<long>(allowed, processors) - 1;
        // Up to three threads every call has bands for; beyond, the largest call's bands limit too.
        if (most <= 2) {
            EXPECT_EQ(run.workers, static_cast<int>(most));
        } else {
            EXPECT_GE(run.workers, 2);
            EXPECT_LE(run.workers, static_cast<int>(most));
        }
        EXPECT_TRUE(run.unloaded);
        EXPECT_EQ(run.threadsAfter, 0);
    }
}

}  // namespace
