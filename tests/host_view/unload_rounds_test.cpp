// A host that unloads the library whenever it is idle: 5,000 rounds of dlopen,
// an object of each class in turn, every interface used once, release,
// DllCanUnloadNow, dlclose. The library must be gone after every round, every
// round's results must equal the first round's of its class, and the rounds
// must leave no thread-specific key and no heap memory behind (at most 1 KiB
// per round on average after the first 200, for the allocator's own slack).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <cstdint>
#include <vector>

#include "ZYPDynamicOperations.h"
#include "support/every_interface_use.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; its allocator replaces the one mallinfo2 describes.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace ZYP_image;

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFn = HRESULT (*)();

constexpr int kRounds = 5000;
constexpr int kSettleRounds = 200;
constexpr std::int64_t kAllowedGrowthPerRound = 1024;

// Thread-specific keys this process can still create: taken one by one, then all given back.
int FreeThreadKeys()
{
    std::vector<pthread_key_t> taken;
    pthread_key_t key;
    while (pthread_key_create(&key, nullptr) == 0) taken.push_back(key);
    for (pthread_key_t k : taken) pthread_key_delete(k);
    return static_cast<int>(taken.size());
}

// Heap bytes in use, as the allocator in charge counts them.
std::int64_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

template <typename Function>
Function Entry(void* library, const char* name)
{
    void* address = dlsym(library, name);
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(address));
    std::memcpy(&function, &address, sizeof(address));
    return function;
}

// One round; the hash of the results, 0 when something failed (reported).
std::uint64_t Round(int round)
{
    const auto& format = digest::kFormats[round % 4];
    void* library = dlopen(ZYP_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    if (library == nullptr) return 0;
    auto getClassObject = Entry<GetClassObjectFn>(library, "DllGetClassObject");
    auto canUnloadNow = Entry<CanUnloadNowFn>(library, "DllCanUnloadNow");
    std::uint64_t result = 0;
    void* factoryObject = nullptr;
    if (getClassObject != nullptr && getClassObject(*format.clsid, IID_IClassFactory, &factoryObject) == S_OK) {
        auto* factory = static_cast<IClassFactory*>(factoryObject);
        void* object = nullptr;
        if (factory->CreateInstance(nullptr, IID_IUnknown, &object) == S_OK) {
            result = zyp_test::UseEveryInterface(static_cast<IUnknown*>(object), format);
            static_cast<IUnknown*>(object)->Release();
        }
        factory->Release();
    }
    EXPECT_NE(result, 0u) << "round " << round;
    EXPECT_TRUE(canUnloadNow != nullptr && canUnloadNow() == S_OK) << "round " << round;
    EXPECT_EQ(dlclose(library), 0);
    void* still = dlopen(ZYP_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "round " << round << ": the library is still loaded after dlclose";
    if (still != nullptr) dlclose(still);
    return result;
}

TEST(UnloadRounds, LoadUseUnloadRoundsLeaveNothingBehind)
{
    const int keysAtStart = FreeThreadKeys();
    std::uint64_t expected[4] = {};
    std::int64_t heapAfterSettling = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::uint64_t result = Round(round);
        std::uint64_t& first = expected[round % 4];
        if (first == 0) first = result;
        ASSERT_EQ(result, first) << "round " << round << ": the results differ from the first round's of this class";
        if (round + 1 == kSettleRounds) heapAfterSettling = HeapInUse();
        if (::testing::Test::HasFailure()) break;
    }
    const std::int64_t growth = HeapInUse() - heapAfterSettling;
    EXPECT_LE(growth, kAllowedGrowthPerRound * (kRounds - kSettleRounds))
        << growth / (kRounds - kSettleRounds) << " bytes per round";
    EXPECT_EQ(FreeThreadKeys(), keysAtStart);
}

}  // namespace
