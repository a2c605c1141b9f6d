// Every allocation an operation makes, failed in turn: the call reports the
// failure the way its family says and writes nothing, or (where a faster path
// merely needs scratch memory) still gives the exact result; afterwards the
// same object works again, and nothing leaks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "operations/flip/flip_horizontal.h"
#include "operations/flip/flip_vertical.h"
#include "operations/magnifier/magnifier.h"
#include "operations/rotate/rotate.h"
#include "operations/window_level/window_level.h"
#include "operations/zoom/zoom.h"
#include "support/failing_allocator.h"
#include "support/guarded_buffer.h"

using namespace ZYP_image;
using failing_allocator::Allocations;
using failing_allocator::FailAllocation;
using failing_allocator::LiveBlocks;
using zyp_test::GuardedBuffer;
using zyp_test::RandomBytes;

namespace {

// Turns a format known only at run time into the template argument, so one loop can cover all
// formats through the common interface. Any index above 3 also yields format 3.
template <class Contract, template <int> class Operation>
std::unique_ptr<Contract> Make(int format)
{
    switch (format) {
    case 0: return std::make_unique<Operation<0>>();
    case 1: return std::make_unique<Operation<1>>();
    case 2: return std::make_unique<Operation<2>>();
    default: return std::make_unique<Operation<3>>();
    }
}

// Must agree with the cases in Make: a larger count would silently test format 3 twice.
constexpr int kFormats = 4;
// Counts all channels, whether interleaved or in planes. 16-bit images have 1 byte here because
// they are already windowed when they are displayed or zoomed.
int DisplayBytesPerPixel(int format) { return format >= 2 ? 3 : 1; }

// Source 40 x 50 in a display rectangle large enough for factor 2: every
// resampling path runs, with nothing clipped.
constexpr std::int32_t kHeight = 40;
constexpr std::int32_t kWidth = 50;
// At factor 2 the picture is 80 x 100, well within the rectangle.
constexpr RECT kDisplay = {0, 0, 200, 200};
constexpr double kFactor = 2.0;

// make is a plain function pointer, so each family can be named by an instantiation of Make and
// every case gets new objects.
struct ZoomCase {
    const char* family;
    std::unique_ptr<iZOOM_OPERATION> (*make)(int format);
    // A failed table allocation has its own text; the bicubic zoom has none.
    const char* failureText;
};

const ZoomCase kZoomCases[] = {
    {"zoom", &Make<iZOOM_OPERATION, TgbZoom>, "Memory allocation error"},
    {"bicubic zoom", &Make<iZOOM_OPERATION, TgbBicubicZoom>, ""},
};

// Returns a new object each time. A zoom that has already run may keep its tables, and then the
// allocation to be failed wouldn't happen again.
std::unique_ptr<iZOOM_OPERATION> InitializedZoom(const ZoomCase& c, int format)
{
    auto zoom = c.make(format);
    zoom->Initialize(kDisplay.left, kDisplay.top, kDisplay.right, kDisplay.bottom, kHeight, kWidth);
    return zoom;
}

TEST(OperationAllocationFailure, ZoomsFailWithNothingWrittenAndWorkAgain)
{
    for (const ZoomCase& c : kZoomCases) {
        for (int format = 0; format < kFormats; ++format) {
            SCOPED_TRACE(::testing::Message() << c.family << ", format " << format);
            const auto source = RandomBytes(static_cast<std::size_t>(kHeight * kWidth * DisplayBytesPerPixel(format)),
                                            static_cast<unsigned>(11 + format));
            // Runs with no failure armed and supplies the exact size and bytes that later runs are
            // measured against.
            auto reference = InitializedZoom(c, format);
            const std::int32_t size = reference->GetBufferSize(kFactor);
            ASSERT_GT(size, 0);
            GuardedBuffer expected(static_cast<std::size_t>(size));
            ASSERT_EQ(reference->Zoom(source.data(), expected.data(), kFactor), size);

            int failures = 0;
            // Fails the first allocation of the call, then the second, and so on. If a call makes
            // two, k = 1 and k = 2 are tested, and k = 3 finds only two made and ends the loop.
            // The number of allocations needn't be known here.
            for (std::int64_t k = 1;; ++k) {
                // Counted outside the inner block, so that the zoom, the buffers and the copies
                // made inside are destroyed before the count is compared.
                const std::int64_t blocks = LiveBlocks();
                {
                    auto zoom = InitializedZoom(c, format);
                    GuardedBuffer destination(static_cast<std::size_t>(size));
                    // Copied before the failure is armed: the allocator serves the whole program,
                    // so a vector made afterwards would be counted and could take the failure
                    // meant for the zoom.
                    const auto untouched = destination.Contents();
                    FailAllocation(k);
                    const std::int32_t written = zoom->Zoom(source.data(), destination.data(), kFactor);
                    // Read before FailAllocation(0), which resets the count. The failure is
                    // switched off before any check runs, since a failing check allocates memory
                    // for its message.
                    const std::int64_t made = Allocations();
                    FailAllocation(0);
                    // Fewer than k allocations means the armed failure never struck, so this run
                    // was an ordinary success.
                    if (made < k) break;
                    SCOPED_TRACE(::testing::Message() << "allocation " << k << " of the call failed");
                    // Both outcomes are allowed, but nothing between them: either 0 with the
                    // destination unchanged, or the full size with exactly the expected bytes.
                    if (written == 0) {
                        ++failures;
                        EXPECT_STREQ(zoom->GetErrorText(), c.failureText);
                        EXPECT_EQ(destination.Contents(), untouched);
                    } else {
                        EXPECT_EQ(written, size);
                        EXPECT_EQ(destination.Contents(), expected.Contents());
                    }
                    EXPECT_TRUE(destination.GuardsIntact());

                    GuardedBuffer again(static_cast<std::size_t>(size));
                    // The same object, without another Initialize: a failed call must not leave it
                    // believing that missing tables are ready.
                    EXPECT_EQ(zoom->Zoom(source.data(), again.data(), kFactor), size);
                    EXPECT_EQ(again.Contents(), expected.Contents());
                    EXPECT_STREQ(zoom->GetErrorText(), "");
                }
                EXPECT_EQ(LiveBlocks(), blocks);
            }
            // The zoom's two tables, the bicubic zoom's per-call buffers.
            EXPECT_GE(failures, 2);
        }
    }
}

// The size and rectangle methods prepare the zoom's geometry, tables included.
TEST(OperationAllocationFailure, ZoomSizeAndRectangleReportTableFailure)
{
    for (int format = 0; format < kFormats; ++format) {
        SCOPED_TRACE(::testing::Message() << "format " << format);
        for (std::int64_t k = 1;; ++k) {
            // Only the first family is used, the one whose failed tables have their own error
            // text.
            auto zoom = InitializedZoom(kZoomCases[0], format);
            // Recognisable values, so that a rectangle written in spite of the failure is noticed.
            RECT rect = {1, 2, 3, 4};
            FailAllocation(k);
            const bool placed = zoom->GetZoomRectXY(kFactor, kFactor, &rect);
            const std::int64_t made = Allocations();
            FailAllocation(0);
            if (made < k) break;
            // Unlike Zoom, this call has no path that gets by without the memory, so each failed
            // allocation must make it fail.
            EXPECT_FALSE(placed);
            EXPECT_EQ(rect.left, 1);
            EXPECT_EQ(rect.bottom, 4);
            EXPECT_STREQ(zoom->GetErrorText(), "Memory allocation error");

            // A second new object, because the first may already hold the tables that were
            // allocated before the k-th failure. GetBufferSize has to make at least k allocations
            // too, or it would succeed here.
            auto sized = InitializedZoom(kZoomCases[0], format);
            FailAllocation(k);
            // The failure value is -1 here, while Zoom reports a failure as 0.
            EXPECT_EQ(sized->GetBufferSize(kFactor), -1);
            FailAllocation(0);
            EXPECT_STREQ(sized->GetErrorText(), "Memory allocation error");
            EXPECT_GT(sized->GetBufferSize(kFactor), 0);
            EXPECT_STREQ(sized->GetErrorText(), "");
        }
    }
}

// A 64 x 64 image, a lens of 40 x 40 at factor 2: the work buffer first, then
// the magnifier's own zoom with its tables.
TEST(OperationAllocationFailure, MagnifierFailsWithNothingWrittenAndWorksAgain)
{
    // Bytes per pixel before windowing, so 16 bit needs 2. DisplayBytesPerPixel, which gives 1 for
    // it, fits only the output.
    static constexpr int kSourcePixelBytes[] = {1, 2, 3, 3};
    constexpr RECT kLens = {-20, -20, 20, 20};
    for (int format = 0; format < kFormats; ++format) {
        SCOPED_TRACE(::testing::Message() << "format " << format);
        const std::int32_t samplesPerPixel = format >= 2 ? 3 : 1;
        // Captures format and samplesPerPixel by reference and returns a new magnifier with an
        // empty work buffer, so its first allocation falls inside the counted call.
        auto initialized = [&] {
            auto magnifier = Make<iMAGNIFIER, TgbMagnifier>(format);
            magnifier->Initialize(samplesPerPixel, 64, 64, 11, 0, 1.0, 1.0, 128.0, 256.0, 1.0f, 0.0f);
            return magnifier;
        };
        const auto source =
            RandomBytes(static_cast<std::size_t>(64 * 64 * kSourcePixelBytes[format]), static_cast<unsigned>(format));
        const std::size_t pictureBytes = static_cast<std::size_t>(40 * 40 * DisplayBytesPerPixel(format));
        GuardedBuffer expected(pictureBytes);
        const std::int32_t produced = initialized()->Magnify(source.data(), kLens, expected.data(), 2.0, true);
        // The lens is 40 x 40 and display scale and aspect ratio are 1, so the picture stays 40 x
        // 40 even at factor 2.
        ASSERT_EQ(produced, 40 + 40 * 65536);

        // Set across all values of k. Together they show that the loop reached both stages, the
        // magnifier's own buffer and its zoom.
        bool workBufferFailed = false;
        bool zoomFailed = false;
        for (std::int64_t k = 1;; ++k) {
            const std::int64_t blocks = LiveBlocks();
            {
                auto magnifier = initialized();
                GuardedBuffer destination(pictureBytes);
                const auto untouched = destination.Contents();
                FailAllocation(k);
                const std::int32_t result = magnifier->Magnify(source.data(), kLens, destination.data(), 2.0, true);
                const std::int64_t made = Allocations();
                FailAllocation(0);
                if (made < k) break;
                SCOPED_TRACE(::testing::Message() << "allocation " << k << " of the call failed");
                // A result of 0 can come from either stage, and only the error text tells them
                // apart: a message for the work buffer, an empty text for the zoom.
                if (result == 0) {
                    EXPECT_EQ(destination.Contents(), untouched);
                    // The zoom's own text is not passed on.
                    const bool ownBuffer = std::strcmp(magnifier->GetErrorText(), "Memory allocation error") == 0;
                    // The work buffer must be the first allocation. If the zoom allocated before
                    // it, the first failure would carry no text.
                    if (k == 1) {
                        EXPECT_TRUE(ownBuffer);
                    }
                    if (!ownBuffer) {
                        EXPECT_STREQ(magnifier->GetErrorText(), "");
                    }
                    (ownBuffer ? workBufferFailed : zoomFailed) = true;
                } else {
                    EXPECT_EQ(result, produced);
                    EXPECT_EQ(destination.Contents(), expected.Contents());
                }
                EXPECT_TRUE(destination.GuardsIntact());

                GuardedBuffer again(pictureBytes);
                // A work buffer that failed to grow must not be taken for one that is large
                // enough, so the same object has to repeat the full result.
                EXPECT_EQ(magnifier->Magnify(source.data(), kLens, again.data(), 2.0, true), produced);
                EXPECT_EQ(again.Contents(), expected.Contents());
                EXPECT_STREQ(magnifier->GetErrorText(), "");
            }
            EXPECT_EQ(LiveBlocks(), blocks);
        }
        EXPECT_TRUE(workBufferFailed);
        EXPECT_TRUE(zoomFailed);
    }
}

// Calls that have no failure result for memory must not need any.
TEST(OperationAllocationFailure, OperationsWithoutAFailureForMemoryAllocateNothing)
{
    for (int format = 0; format < kFormats; ++format) {
        SCOPED_TRACE(::testing::Message() << "format " << format);
        // One picture in display bytes. The buffers below are twice that, because the 16-bit
        // window reads 2 bytes per pixel.
        const std::size_t bytes = static_cast<std::size_t>(32 * 48 * DisplayBytesPerPixel(format));
        auto image = RandomBytes(2 * bytes, 5);
        std::vector<unsigned char> out(2 * bytes);

        auto rotate = Make<iROTATE_OPERATION, TgbRotate>(format);
        rotate->Initialize(0, 0, 48, 32, 32, 48);
        auto vertical = Make<iFLIP_MIRROR_OPERATION, TgbFlipVertical>(format);
        vertical->Initialize(32, 48);
        auto horizontal = Make<iFLIP_MIRROR_OPERATION, TgbFlipHorizontal>(format);
        horizontal->Initialize(32, 48);
        auto window = Make<iWINDOW_CENTER_WIDTH, TgbWindowLevel>(format);
        window->Initialize(format >= 2 ? 3 : 1, 32, 48, 0, 11, 1.0f, 0.0f);
        // Everything that might allocate, such as creating and initializing the objects, is done
        // before the failure is armed; only the calls themselves are measured.
        const std::int32_t outputSize = window->GetOutputSize();

        // Makes the first allocation fail and restarts the count. A call that allocated would be
        // caught by its own result or by the count at the end, even if it coped with the failure.
        FailAllocation(1);
        EXPECT_GT(rotate->GetBufferSize(90.0), 0);
        EXPECT_GT(rotate->Rotate(image.data(), out.data(), 90.0), 0);
        EXPECT_GT(rotate->Rotate(image.data(), out.data(), 270.0), 0);
        EXPECT_EQ(vertical->Flip(image.data(), 1), 1);
        EXPECT_EQ(horizontal->Flip(image.data(), 1), 1);
        EXPECT_GT(window->ApplyWindow(image.data(), outputSize, out.data(), 100.0, 50.0), 0);
        EXPECT_GT(window->ApplyAutoWindow(image.data(), outputSize, out.data()), 0);
        // The count covers the whole program, so the checks above must not allocate either as long
        // as they pass.
        EXPECT_EQ(Allocations(), 0);
        FailAllocation(0);
    }
}

}  // namespace
