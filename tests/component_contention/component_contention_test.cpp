// Many threads at once, each creating its own components through the factory
// path, using them, taking and dropping server locks and releasing: every
// thread gets the results a lone caller gets, the counts end exact, and
// DllCanUnloadNow answers truthfully throughout.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/com_test_helpers.h"

using namespace ZYP_image;
using namespace zyp_test;

namespace {

// With 150 rounds each, the eight threads make 1200 passes through the factory.
constexpr int kThreads = 8;
constexpr int kRounds = 150;
constexpr std::int32_t kSide = 48;
constexpr double kFactor = 1.7;

// The bytes one use of an object produced, compared whole between the lone run and the threads.
struct Result {
    std::vector<unsigned char> zoomed;
    std::vector<unsigned char> flipped;
};

// Formats 2 and 3 get three bytes per pixel: 48 * 48 * 3 = 6912 bytes against 2304 for the others.
std::vector<unsigned char> Image(int format)
{
    std::vector<unsigned char> image(static_cast<std::size_t>(kSide * kSide * (format >= 2 ? 3 : 1)));
    // The cast wraps the value at 256, and adding the format shifts each byte, so the four images
    // differ.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 7 + format);
    return image;
}

// One host's use of one object: a zoom and a vertical flip, both through
// interfaces asked of the object; false when any step did not succeed.
bool UseObject(IUnknown* object, int format, Result* result)
{
    IZoom* zoom = Query<IZoom>(object, IID_IZoom);
    IFlipVertical* flip = Query<IFlipVertical>(object, IID_IFlipVertical);
    if (zoom == nullptr || flip == nullptr) return false;
    const std::vector<unsigned char> image = Image(format);
    zoom->Initialize(-100, -100, 100, 100, kSide, kSide);
    const std::int32_t size = zoom->GetBufferSize(kFactor);
    bool ok = size > 0;
    if (ok) {
        // Sized by the object's own answer, which Zoom must then return as well.
        result->zoomed.assign(static_cast<std::size_t>(size), 0);
        ok = zoom->Zoom(image.data(), result->zoomed.data(), kFactor) == size;
    }
    // Flip works in place, so it gets a copy of the input.
    result->flipped = image;
    flip->Initialize(kSide, kSide);
    ok = ok && flip->Flip(result->flipped.data(), 1) == 1;
    // Both references must be given back here, because the callers expect their own Release to
    // return 0.
    zoom->Release();
    flip->Release();
    return ok;
}

TEST(ComponentContention, ThreadsCreatingUsingAndReleasingTheirOwnObjectsEndExact)
{
    const LONG liveBefore = LiveObjects();
    ASSERT_EQ(ServerLocks(), 0);
    Result expected[4];
    // Reference results, made by one thread before any other starts. The format doubles as the
    // index into kClasses.
    for (int format = 0; format < 4; ++format) {
        IUnknown* object = Create(*kClasses[format].clsid);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(UseObject(object, format, &expected[format]));
        EXPECT_EQ(object->Release(), 0u);
    }
    ASSERT_EQ(DllCanUnloadNow(), S_OK);

    std::atomic<int> failures{0};
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A start gate: each thread counts itself in and spins until the last one arrives, so
            // the rounds overlap.
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                // Neighbouring threads are on different classes in the same round; thread 5 in
                // round 2 takes format 7 % 4 = 3.
                const int format = (t + round) % 4;
                void* out = nullptr;
                if (DllGetClassObject(*kClasses[format].clsid, IID_IClassFactory, &out) != S_OK) {
                    failures.fetch_add(1);
                    continue;
                }
                IClassFactory* factory = static_cast<IClassFactory*>(out);
                // One round in three holds a server lock, 50 of the 150 per thread.
                const bool lock = round % 3 == 0;
                if (lock) factory->LockServer(1);
                out = nullptr;
                if (factory->CreateInstance(nullptr, IID_IUnknown, &out) != S_OK || out == nullptr) {
                    failures.fetch_add(1);
                } else {
                    IUnknown* object = static_cast<IUnknown*>(out);
                    // This thread's own object is alive, whatever the others do.
                    if (DllCanUnloadNow() != S_FALSE) failures.fetch_add(1);
                    Result result;
                    if (!UseObject(object, format, &result) || result.zoomed != expected[format].zoomed ||
                        result.flipped != expected[format].flipped)
                        failures.fetch_add(1);
                    if (object->Release() != 0u) failures.fetch_add(1);
                }
                if (lock) {
                    // The object is already released here, so this thread's lock is what must keep
                    // the answer at S_FALSE.
                    if (DllCanUnloadNow() != S_FALSE) failures.fetch_add(1);
                    factory->LockServer(0);
                }
                if (factory->Release() != 0u) failures.fetch_add(1);
            }
        });
    }
    for (auto& thread : threads) thread.join();

    // The threads just count failures, and the checks run here after the joins, when the live
    // objects and locks have to be back at their starting values.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(LiveObjects(), liveBefore);
    EXPECT_EQ(ServerLocks(), 0);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

}  // namespace
