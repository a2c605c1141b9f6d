// IWindowLevel: any image description, any window, and destinations of the
// output size, shorter, longer or empty. The source holds exactly the samples
// that Initialize describes.
#include "fuzz_support.h"

namespace zyp_fuzz {
namespace {

// Drives an IWindowLevel object through fuzzer-chosen calls and checks each result against a small
// model. The model is one number, the sample count of the last Initialize: Call records it, Apply
// derives the expected output size and source bytes from it, and Forget clears it. Both window
// methods go through Apply, so the manual and automatic windows meet the same checks.
class WindowCalls : public CallSequence<IWindowLevel, WindowCalls> {
public:
    explicit WindowCalls(InputReader& in) : CallSequence(in, ZYP_image::IID_IWindowLevel, kWindowCallCount) {}

    // Zero stands for an object without Initialize, for which Apply expects an output size of 0.
    void Forget() { samples = 0; }

    void Call(std::uint8_t call)
    {
        switch (call) {
        case kWindowInitialize: {
            // Each value is read into a local first, because C++ leaves the evaluation order of
            // call arguments open and the input bytes must map to the same values in every build.
            const std::int32_t samplesPerPixel = in.Int();
            const std::int32_t height = in.Int();
            const std::int32_t width = in.Int();
            const std::int32_t representation = in.Int();
            const std::int32_t highBit = in.Int();
            const float slope = static_cast<float>(in.Real());
            const float intercept = static_cast<float>(in.Real());
            const bool ok =
                Object()->Initialize(samplesPerPixel, height, width, representation, highBit, slope, intercept);
            FUZZ_CHECK(ok == (width >= 2 && height >= 2));
            // Recorded even when Initialize returned false, since the object keeps the values
            // either way.
            samples = static_cast<__int128>(samplesPerPixel) * height * width;
            break;
        }
        case kWindowApply: {
            const std::uint8_t choice = in.Byte();
            const std::int32_t amount = in.Int();
            const double center = in.Real();
            const double width = in.Real();
            const std::uint8_t contents = in.Byte();
            Apply(false, choice, amount, center, width, contents);
            break;
        }
        case kWindowApplyAuto: {
            const std::uint8_t choice = in.Byte();
            const std::int32_t amount = in.Int();
            // The two zeros are placeholders; the automatic branch in Apply never passes them on.
            Apply(true, choice, amount, 0.0, 0.0, in.Byte());
            break;
        }
        case kWindowOutputSize:
            Object()->GetOutputSize();
            break;
        case kWindowGetters: {
            const double center = Object()->GetWindowCenter();
            const double width = Object()->GetWindowWidth();
            (void)center;
            // A stored width is the one asked for, or 2 in place of one not above 1.
            FUZZ_CHECK(width > 1.0);
            CheckErrorText(Object()->GetErrorText(), false);
            break;
        }
        default:
            break;
        }
    }

private:
    void Apply(bool automatic, std::uint8_t choice, std::int32_t amount, double center, double width,
               std::uint8_t contents)
    {
        const int sampleBytes = format == 1 ? 2 : 1;
        // Leaves before anything is allocated for a huge image, and keeps the cast to 64 bits
        // lossless.
        if (samples > kMaxBufferBytes || samples < INT32_MIN) return;
        const std::int64_t n = static_cast<std::int64_t>(samples);
        const std::int64_t sourceBytes = n > 0 ? n * sampleBytes : 0;
        const std::int32_t outputSize = Object()->GetOutputSize();
        // Sizes outside 1..2^31-1 are reported as 0.
        FUZZ_CHECK(outputSize == (n > 0 ? n : 0));

        std::int64_t told = outputSize > 0 ? outputSize : 0;
        // Widened before negating, so INT32_MIN gives 2147483648 instead of overflowing.
        const std::int64_t change = amount > 0 ? amount : -static_cast<std::int64_t>(amount);
        switch (choice % kDestChoiceCount) {
        case kDestShort:
            // At least 1 is taken off, so amount 0 still gives a short buffer: for 12 samples, 11.
            // Amount -20 gives -8, which is raised to 0 below.
            told -= change > 0 ? change : 1;
            break;
        case kDestLong:
            told += change;
            break;
        case kDestEmpty:
            told = 0;
            break;
        default:
            break;
        }
        if (told < 0) told = 0;
        if (told > kMaxBufferBytes) return;

        Source source(static_cast<std::size_t>(sourceBytes), contents);
        Destination destination(static_cast<std::size_t>(told));
        const std::int32_t size = static_cast<std::int32_t>(told);
        // The output pointer stays a parameter so that the identical call can be repeated on
        // another buffer.
        auto call = [&](unsigned char* out) {
            return automatic ? Object()->ApplyAutoWindow(source.data(), size, out)
                             : Object()->ApplyWindow(source.data(), size, out, center, width);
        };
        const std::int32_t read = call(destination.data());
        if (told < outputSize) {
            FUZZ_CHECK(read == 0);
        } else if (n > 0) {
            // The result counts source bytes, not output bytes: 10 samples of format 1 return 20.
            // With no samples, the return value itself is not checked.
            FUZZ_CHECK(read == sourceBytes);
        }
        if (read == 0) FUZZ_CHECK(destination.Unchanged());
        FUZZ_CHECK(destination.CanaryIntact());
        CheckErrorText(Object()->GetErrorText(), false);
        ExpectPlainTwin(read, destination, call);
    }

    // 128 bits wide because the product of three int32 values can reach 2^93.
    __int128 samples = 0;
};

}  // namespace
}  // namespace zyp_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zyp_fuzz::InputReader in(data, size);
    zyp_fuzz::WindowCalls(in).Run();
    return 0;
}
