// Exhausted memory at any single allocation while a component or a factory is
// being built: the failure is reported, nothing is counted and nothing leaks.
#include <gtest/gtest.h>

#include "support/failing_allocator.h"
#include "support/com_test_helpers.h"

using namespace ZYP_image;
using namespace zyp_test;

namespace {

TEST(ConstructionFailure, EachAllocationOfAComponentFailingGivesOutOfMemoryAndLeavesNothing)
{
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        IClassFactory* factory = GetFactory(*c.clsid);
        ASSERT_NE(factory, nullptr);

        // How many throwing allocations one complete construction makes.
        failing_allocator::FailAllocation(0, failing_allocator::Forms::ThrowingOnly);
        void* made = nullptr;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IZoom, &made), S_OK);
        // Read before anything else can allocate, since this count sets how far the loop below
        // goes.
        const std::int64_t allocations = failing_allocator::Allocations();
        static_cast<IUnknown*>(made)->Release();
        // The component and its seven operation objects at least.
        EXPECT_GE(allocations, 8);

        for (std::int64_t k = 1; k <= allocations; ++k) {
            // The trace is set up before LiveBlocks is read, because memory it holds would
            // otherwise look like a leak.
            SCOPED_TRACE(k);
            int sentinel = 0;
            // A non-null start value shows whether a failed CreateInstance writes to its output;
            // it has to stay untouched here.
            void* result = &sentinel;
            const LONG objectsBefore = LiveObjects();
            const std::int64_t blocksBefore = failing_allocator::LiveBlocks();

            failing_allocator::FailAllocation(k, failing_allocator::Forms::ThrowingOnly);
            const HRESULT hr = factory->CreateInstance(nullptr, IID_IZoom, &result);
            // Disarmed before the checks, because gtest may itself allocate when it reports a
            // failure.
            failing_allocator::FailAllocation(0, failing_allocator::Forms::ThrowingOnly);

            EXPECT_EQ(hr, E_OUTOFMEMORY);
            EXPECT_EQ(result, &sentinel);
            // A construction stopped at allocation k has to give back what the k - 1 earlier ones
            // obtained, along with any object count it raised.
            EXPECT_EQ(LiveObjects(), objectsBefore);
            EXPECT_EQ(failing_allocator::LiveBlocks(), blocksBefore);
        }

        // One past the last allocation: construction completes again.
        failing_allocator::FailAllocation(allocations + 1, failing_allocator::Forms::ThrowingOnly);
        made = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IZoom, &made), S_OK);
        failing_allocator::FailAllocation(0, failing_allocator::Forms::ThrowingOnly);
        if (made != nullptr) static_cast<IUnknown*>(made)->Release();

        // A result of 0 means that neither the failed nor the completed constructions kept a
        // reference to the factory.
        EXPECT_EQ(factory->Release(), 0u);
    }
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(ConstructionFailure, FactoryThatCannotBeBuiltMeansClassNotAvailable)
{
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        int sentinel = 0;
        void* out = &sentinel;
        const std::int64_t blocksBefore = failing_allocator::LiveBlocks();

        // The first throwing allocation is refused, so the factory cannot be completed and there
        // is no need to walk through later ones.
        failing_allocator::FailAllocation(1, failing_allocator::Forms::ThrowingOnly);
        const HRESULT hr = DllGetClassObject(*c.clsid, IID_IClassFactory, &out);
        failing_allocator::FailAllocation(0, failing_allocator::Forms::ThrowingOnly);

        EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
        // Unlike CreateInstance above, DllGetClassObject has to overwrite its output with null
        // when memory runs out.
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(failing_allocator::LiveBlocks(), blocksBefore);
    }
}

}  // namespace
