// A host that lets the COM runtime unload the DLL whenever it is idle, as many
// hosts do on every idle pass:
//
//   unload_rounds [rounds]       default 5000; the DLL must be registered
//
// Each round creates an object through CoCreateInstance (the classes in turn),
// uses every interface once, releases everything and calls
// CoFreeUnusedLibrariesEx(0, 0). Checked: the DLL is loaded while used and gone
// after every round; every round's results equal the first round's of its
// class; the process has as many free TLS slots at the end as at the start; and
// its committed private memory after the last round exceeds that after round
// 200 by at most 1 KiB per round on average. Exit status 0 when all of it holds.
#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ZYPDynamicOperations.h"
#include "support/every_interface_use.h"

namespace {

const wchar_t kDllName[] = L"ZYPDynamicOperations.dll";
constexpr int kSettleRounds = 200;
constexpr std::int64_t kAllowedGrowthPerRound = 1024;

// TLS slots this process can still allocate: taken one by one, then all given back.
int FreeTlsSlots()
{
    std::vector<DWORD> taken;
    for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) taken.push_back(slot);
    for (DWORD slot : taken) TlsFree(slot);
    return static_cast<int>(taken.size());
}

// Committed private memory of the process: the heaps, stacks and everything
// allocated, without the images of loaded modules.
std::int64_t CommittedPrivateBytes()
{
    std::int64_t total = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (const char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;
         at = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += static_cast<std::int64_t>(info.RegionSize);
        if (info.RegionSize == 0) break;
    }
    return total;
}

void Report(int round, int freeSlots, std::int64_t committed)
{
    std::printf("round %5d: %4d free TLS slots, %10lld bytes committed\n", round, freeSlots,
                static_cast<long long>(committed));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (argc > 2 || rounds <= kSettleRounds) {
        std::fprintf(stderr, "usage: unload_rounds [rounds, more than %d]\n", kSettleRounds);
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        std::fprintf(stderr, "FAIL: CoInitializeEx\n");
        return 1;
    }
    int failures = 0;
    auto fail = [&](int round, const char* what) {
        if (++failures <= 20) std::fprintf(stderr, "FAIL: round %d: %s\n", round, what);
    };

    const int slotsAtStart = FreeTlsSlots();
    Report(0, slotsAtStart, CommittedPrivateBytes());
    std::uint64_t expected[4] = {};
    std::int64_t committedAfterSettling = 0;
    int freeSlots = slotsAtStart;
    int round = 1;
    for (; round <= rounds; ++round) {
        const auto& format = ZYP_image::digest::kFormats[(round - 1) % 4];
        IUnknown* object = nullptr;
        const HRESULT hr = CoCreateInstance(*format.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                            reinterpret_cast<void**>(&object));
        if (FAILED(hr) || object == nullptr) {
            fail(round, "CoCreateInstance failed (is the DLL registered?)");
            break;
        }
        if (GetModuleHandleW(kDllName) == nullptr) fail(round, "the object lives, but the DLL is not loaded");
        const std::uint64_t result = zyp_test::UseEveryInterface(object, format);
        object->Release();
        std::uint64_t& first = expected[(round - 1) % 4];
        if (first == 0) first = result;
        if (result == 0 || result != first) fail(round, "the results differ from the first round's of this class");

        CoFreeUnusedLibrariesEx(0, 0);
        if (GetModuleHandleW(kDllName) != nullptr) fail(round, "the DLL is still loaded after CoFreeUnusedLibrariesEx");

        const bool last = round == rounds;
        if (round == kSettleRounds || round % 1000 == 0 || last) {
            freeSlots = FreeTlsSlots();
            const std::int64_t committed = CommittedPrivateBytes();
            if (round == kSettleRounds) committedAfterSettling = committed;
            Report(round, freeSlots, committed);
            if (last) {
                const std::int64_t growth = committed - committedAfterSettling;
                const std::int64_t perRound = growth / (rounds - kSettleRounds);
                std::printf("after round %d: %lld bytes more committed, %lld per round\n", kSettleRounds,
                            static_cast<long long>(growth), static_cast<long long>(perRound));
                if (growth > kAllowedGrowthPerRound * (rounds - kSettleRounds)) {
                    fail(round, "committed memory grows by more than 1 KiB per round");
                }
            }
        }
        // Loads that run out of TLS slots abort the process; stop before that with a clear failure.
        if (round % 50 == 0 && FreeTlsSlots() < slotsAtStart - 32) {
            fail(round, "every round takes TLS slots");
            Report(round, FreeTlsSlots(), CommittedPrivateBytes());
            break;
        }
        if (failures > 20) break;
    }
    const int slotsAtEnd = FreeTlsSlots();
    if (slotsAtEnd != slotsAtStart) {
        std::fprintf(stderr, "FAIL: %d free TLS slots at the start, %d at the end\n", slotsAtStart, slotsAtEnd);
        ++failures;
    }
    CoUninitialize();
    if (failures != 0) std::fprintf(stderr, "unload_rounds: %d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
