// Writes the seed corpus: for every target the worked examples of its
// operation, in the input format the targets read, for every pixel format.
// Usage: fuzz_seeds <folder>; makes <folder>/<target>/<example>-<format>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "call_codes.h"
#include "input_format.h"
#include "viewer_event_codes.h"

using namespace zyp_fuzz;

namespace {

using Example = std::function<void(InputWriter&)>;

// A named sequence of calls. It leaves out the pixel format, which WriteSeeds puts in front, so
// one sequence serves all four formats.
struct Seed {
    const char* name;
    Example calls;
};

// Source contents: a pseudo-random image, or a flat one of value v (even).
constexpr std::uint8_t kNoisy = 1;
// Halving lets one byte span -256 to 254, and an odd v falls together with its neighbour nearer
// zero. The values used here, 30, 40 and 100, become 143, 148 and 178, well apart from kNoisy,
// which is 1.
constexpr std::uint8_t Flat(int v) { return static_cast<std::uint8_t>(128 + v / 2); }

// Height goes before width, in the arguments as in the bytes: 20, 30 is an image 20 high and 30
// wide. The reading side takes the fields in this order, so a swapped pair would still parse but
// describe another image.
void ZoomInit(InputWriter& w, int l, int t, int r, int b, int height, int width)
{
    w.Byte(kZoomInitialize).Rect(l, t, r, b).Int(height).Int(width);
}

// Asks for the rectangle and the buffer size, zooms, then fetches the error text, all with one
// factor. It doesn't initialise, so the caller decides what state the calls meet: none yet, a
// fresh one, or one that earlier factors have used.
void ZoomAll(InputWriter& w, double f)
{
    w.Byte(kZoomGetRect).Real(f);
    w.Byte(kZoomGetBufferSize).Real(f);
    w.Byte(kZoomZoom).Real(f).Byte(kNoisy);
    w.Byte(kZoomErrorText);
}

// Each example picks its sizes so that the scaled image lands on a certain side of a limit or of
// the rectangle.
const std::vector<Seed> kZoomSeeds = {
    {"fits-1.5",
     [](InputWriter& w) {
         // The scaled image is 100 * 1.5 = 150 pixels a side, so it fits within the 200 of the
         // rectangle.
         ZoomInit(w, 0, 0, 200, 200, 100, 100);
         ZoomAll(w, 1.5);
     }},
    {"limit-0.15-0.16",
     [](InputWriter& w) {
         // The two factors give 15 and 16 pixels from 100, one on each side of a size of 16. The
         // second one starts from a new initialisation.
         ZoomInit(w, 0, 0, 200, 200, 100, 100);
         ZoomAll(w, 0.15);
         ZoomInit(w, 0, 0, 200, 200, 100, 100);
         ZoomAll(w, 0.16);
     }},
    {"clipped-origin",
     [](InputWriter& w) {
         // At factor 2 the image is 1024 pixels a side and far exceeds the 256 of the rectangle,
         // so just a part can show. Here the origin is the rectangle's centre; the next example
         // has it in the corner.
         ZoomInit(w, -128, -128, 128, 128, 512, 512);
         ZoomAll(w, 2.0);
     }},
    {"clipped-offset",
     [](InputWriter& w) {
         ZoomInit(w, 0, 0, 256, 256, 512, 512);
         ZoomAll(w, 2.0);
     }},
    {"edge-flush-1.25",
     [](InputWriter& w) {
         // 256 * 1.25 = 320 pixels, so the image exceeds the rectangle by 64.
         ZoomInit(w, 0, 0, 256, 256, 256, 256);
         ZoomAll(w, 1.25);
     }},
    {"half",
     [](InputWriter& w) {
         ZoomInit(w, 0, 0, 256, 256, 256, 256);
         ZoomAll(w, 0.5);
     }},
    {"rect-15-wide",
     [](InputWriter& w) {
         // The rectangle is 15 wide but 200 high, so the width alone is small. Factor 1 keeps the
         // size of the source and factor 3 makes it wider than the rectangle.
         ZoomInit(w, 0, 0, 15, 200, 100, 100);
         ZoomAll(w, 1.0);
         ZoomAll(w, 3.0);
     }},
    {"geometry-kept",
     [](InputWriter& w) {
         ZoomInit(w, 0, 0, 300, 300, 100, 100);
         // Asks for buffer sizes at two factors before any zoom, so that a zoom follows queries
         // made with other factors. The call after it carries three factors at once, ahead of its
         // contents byte.
         w.Byte(kZoomGetBufferSize).Real(2.0).Byte(kZoomGetBufferSize).Real(0.5);
         w.Byte(kZoomAfterOtherFactors).Real(2.0).Real(0.5).Real(3.0).Byte(kNoisy);
         ZoomInit(w, 0, 0, 300, 300, 100, 100);
         ZoomAll(w, 0.5);
     }},
    {"before-initialize",
     [](InputWriter& w) {
         // The same calls run first with nothing initialised and then after a valid
         // initialisation, so one input covers both states and the change between them.
         ZoomAll(w, 2.0);
         ZoomInit(w, 0, 0, 64, 64, 32, 32);
         ZoomAll(w, 2.0);
     }},
    {"small-2",
     [](InputWriter& w) {
         // 16 * 2 = 32, so the scaled image fills the rectangle exactly.
         ZoomInit(w, 0, 0, 32, 32, 16, 16);
         ZoomAll(w, 2.0);
     }},
    {"xy",
     [](InputWriter& w) {
         ZoomInit(w, -40, -40, 40, 40, 20, 30);
         w.Byte(kZoomGetRectXY).Real(1.0).Real(2.0);
         w.Byte(kZoomZoomXY).Real(1.0).Real(2.0).Byte(kNoisy);
     }},
    {"tables-grow",
     [](InputWriter& w) {
         // The scaled sides are 100, 350 and 50 pixels, all inside the 400 of the rectangle.
         // Whatever is sized by the factor has to grow and then shrink within one input.
         ZoomInit(w, 0, 0, 400, 400, 50, 50);
         ZoomAll(w, 2.0);
         ZoomInit(w, 0, 0, 400, 400, 50, 50);
         ZoomAll(w, 7.0);
         ZoomInit(w, 0, 0, 400, 400, 50, 50);
         ZoomAll(w, 1.0);
     }},
};

// These use the same operation codes and helpers as the plain zoom seeds, so a change to ZoomInit
// or ZoomAll alters the corpora of both targets.
const std::vector<Seed> kBicubicSeeds = {
    {"fits-1.5",
     [](InputWriter& w) {
         ZoomInit(w, 0, 0, 200, 200, 100, 100);
         ZoomAll(w, 1.5);
     }},
    {"limit-0.15-0.16",
     [](InputWriter& w) {
         // Unlike the plain zoom example of this name, both factors run on one initialisation.
         ZoomInit(w, 0, 0, 200, 200, 100, 100);
         ZoomAll(w, 0.15);
         ZoomAll(w, 0.16);
     }},
    {"rect-15-wide",
     [](InputWriter& w) {
         ZoomInit(w, 0, 0, 15, 200, 100, 100);
         ZoomAll(w, 0.5);
         ZoomAll(w, 3.0);
     }},
    {"copy-and-xy",
     [](InputWriter& w) {
         ZoomInit(w, 0, 0, 100, 100, 40, 40);
         ZoomAll(w, 1.0);
         w.Byte(kZoomZoomXY).Real(1.0).Real(2.0).Byte(kNoisy);
     }},
    {"flat-2",
     [](InputWriter& w) {
         // A flat source has the same value everywhere, so a scaled result can be judged against
         // one number. 32 * 2 = 64 fills the rectangle.
         ZoomInit(w, 0, 0, 64, 64, 32, 32);
         w.Byte(kZoomZoom).Real(2.0).Byte(Flat(100));
     }},
    {"flat-10",
     [](InputWriter& w) {
         ZoomInit(w, -100, -100, 100, 100, 20, 20);
         w.Byte(kZoomZoom).Real(10.0).Byte(Flat(100));
     }},
    {"per-call-factors",
     [](InputWriter& w) {
         // Three factors follow one another without a new initialisation, giving sides of 120, 30
         // and 180 pixels from 60.
         ZoomInit(w, 0, 0, 300, 300, 60, 60);
         ZoomAll(w, 2.0);
         ZoomAll(w, 0.5);
         ZoomAll(w, 3.0);
     }},
    {"odd-17",
     [](InputWriter& w) {
         ZoomInit(w, 0, 0, 100, 100, 17, 17);
         ZoomAll(w, 2.0);
         ZoomAll(w, 1.0);
     }},
    {"shrink-0.5",
     [](InputWriter& w) {
         ZoomInit(w, 0, 0, 200, 200, 64, 64);
         ZoomAll(w, 0.5);
     }},
    {"narrow-source",
     [](InputWriter& w) {
         // Height 40 and width 2: the source has fewer columns than the four that a bicubic kernel
         // spans.
         ZoomInit(w, 0, 0, 200, 200, 40, 2);
         w.Byte(kZoomZoomXY).Real(20.0).Real(1.0).Byte(kNoisy);
     }},
    {"before-initialize", [](InputWriter& w) { ZoomAll(w, 2.0); }},
};

// The image size is derived from the rectangle, so the two match before turning: 10, 20, 60, 90 is
// an image 70 high and 50 wide.
void RotateInit(InputWriter& w, int l, int t, int r, int b)
{
    w.Byte(kRotateInitialize).Rect(l, t, r, b).Int(b - t).Int(r - l);
}

// Follows the order of ZoomAll: queries first, then the operation, then the error text. As there,
// initialising is left to the caller.
void RotateAll(InputWriter& w, double angle)
{
    w.Byte(kRotateGetRect).Real(angle);
    w.Byte(kRotateGetBufferSize).Real(angle);
    w.Byte(kRotateRotate).Real(angle).Byte(kNoisy);
    w.Byte(kRotateErrorText);
}

const std::vector<Seed> kRotateSeeds = {
    {"100x60-90",
     [](InputWriter& w) {
         RotateInit(w, 0, 0, 100, 60);
         RotateAll(w, 90.0);
     }},
    {"17x16-270",
     [](InputWriter& w) {
         // 17 wide and 16 high, so a quarter turn exchanges an odd and an even side.
         RotateInit(w, 0, 0, 17, 16);
         RotateAll(w, 270.0);
     }},
    {"0-and-180",
     [](InputWriter& w) {
         // The rectangle starts at 10, 20 and not at the origin, so an offset that is dropped
         // would show.
         RotateInit(w, 10, 20, 60, 90);
         RotateAll(w, 0.0);
         RotateAll(w, 180.0);
     }},
    {"15-wide",
     [](InputWriter& w) {
         RotateInit(w, 0, 0, 15, 100);
         RotateAll(w, 90.0);
         RotateAll(w, 0.0);
     }},
    {"16x16-both",
     [](InputWriter& w) {
         RotateInit(w, 0, 0, 16, 16);
         RotateAll(w, 90.0);
         RotateAll(w, 270.0);
     }},
    {"other-angles",
     [](InputWriter& w) {
         // The first call comes before any initialisation. Of the later angles, -90 and 450 are
         // quarter turns written outside 0 to 360, and 89.9999 is close to one without being
         // equal.
         RotateAll(w, -90.0);
         RotateInit(w, 0, 0, 40, 23);
         RotateAll(w, 0.0);
         RotateAll(w, -90.0);
         RotateAll(w, 450.0);
         RotateAll(w, 89.9999);
     }},
};

// Five integers and then two reals, in the order of the parameters. Height comes before width here
// too.
void WindowInit(InputWriter& w, int spp, int height, int width, int representation, int highBit, double slope,
                double intercept)
{
    w.Byte(kWindowInitialize)
        .Int(spp)
        .Int(height)
        .Int(width)
        .Int(representation)
        .Int(highBit)
        .Real(slope)
        .Real(intercept);
}

// The amount is written even when the destination is exact and it is 0, because the reader expects
// the same fields after this code each time. The getters run after the call, so they see the state
// it left.
void Apply(InputWriter& w, double center, double width, std::uint8_t contents, std::uint8_t destination = kDestExact,
           int amount = 0)
{
    w.Byte(kWindowApply).Byte(destination).Int(amount).Real(center).Real(width).Byte(contents);
    w.Byte(kWindowGetters);
}

// Has the layout of Apply without centre and width, which an automatic window finds from the
// pixels.
void ApplyAuto(InputWriter& w, std::uint8_t contents, std::uint8_t destination = kDestExact, int amount = 0)
{
    w.Byte(kWindowApplyAuto).Byte(destination).Int(amount).Byte(contents);
    w.Byte(kWindowGetters);
}

const std::vector<Seed> kWindowSeeds = {
    {"default",
     [](InputWriter& w) {
         // High bit 7 means values from 0 to 255, and a window of width 256 around 128 spans all
         // of them.
         WindowInit(w, 1, 20, 30, 0, 7, 1.0, 0.0);
         Apply(w, 128.0, 256.0, kNoisy);
     }},
    {"narrow-widths",
     [](InputWriter& w) {
         // The four widths lie around the lower end of what a width can be: 1, 0, negative, and
         // just above 1.
         WindowInit(w, 1, 16, 16, 0, 11, 1.0, 0.0);
         Apply(w, 100.0, 1.0, kNoisy);
         Apply(w, 100.0, 0.0, kNoisy);
         Apply(w, 100.0, -5.0, kNoisy);
         Apply(w, 100.0, 1.5, kNoisy);
     }},
    {"slid",
     [](InputWriter& w) {
         // The first window covers 0 to 80. The second, -550 to -450, lies below all 8-bit values,
         // and the third, 295 to 305, lies above them, so whole images fall on one side.
         WindowInit(w, 1, 10, 10, 0, 7, 1.0, 0.0);
         Apply(w, 40.0, 80.0, kNoisy);
         Apply(w, -500.0, 100.0, kNoisy);
         Apply(w, 300.0, 10.0, kNoisy);
     }},
    {"auto-flat",
     [](InputWriter& w) {
         // A flat image has equal minimum and maximum, which leaves an automatic window no spread
         // to work from. The noisy image then runs on the same initialisation.
         WindowInit(w, 1, 8, 8, 0, 15, 1.0, 0.0);
         ApplyAuto(w, Flat(40));
         ApplyAuto(w, kNoisy);
     }},
    {"tails",
     [](InputWriter& w) {
         // 9 samples and then 7, so the images are smaller than a block of 16 and the second is
         // smaller than one of 8.
         WindowInit(w, 1, 3, 3, 0, 11, 1.0, 0.0);
         Apply(w, 128.0, 100.0, kNoisy);
         WindowInit(w, 1, 7, 1, 0, 11, 1.0, 0.0);
         Apply(w, 128.0, 100.0, kNoisy);
         ApplyAuto(w, kNoisy);
     }},
    {"one-byte-short",
     [](InputWriter& w) {
         // 10 * 10 pixels of 3 samples make 300 samples. The short destination is tried with both
         // kinds of window, and the long one, by 5, comes last.
         WindowInit(w, 3, 10, 10, 0, 7, 1.0, 0.0);
         Apply(w, 128.0, 256.0, kNoisy, kDestShort, 1);
         ApplyAuto(w, kNoisy, kDestShort, 1);
         Apply(w, 128.0, 256.0, kNoisy, kDestLong, 5);
     }},
    {"signed-by-intercept",
     [](InputWriter& w) {
         // The stored values are unsigned, but the intercept takes 0 to -1024, so the rescaled
         // ones can be negative.
         WindowInit(w, 1, 32, 32, 0, 15, 1.0, -1024.0);
         Apply(w, 40.0, 400.0, kNoisy);
         ApplyAuto(w, kNoisy);
         // A negative slope reverses the order: of 12-bit signed values the largest, 2047, becomes
         // -4089, and the smallest, -2048, becomes 4101.
         WindowInit(w, 1, 32, 32, 1, 11, -2.0, 5.0);
         ApplyAuto(w, kNoisy);
     }},
};

// The fields not taken as parameters are fixed, so the magnifier seeds differ in size, scale,
// aspect and samples per pixel. The reader expects all of them, so none can be left out.
void MagnifierInit(InputWriter& w, int spp, int height, int width, double scale, double aspect)
{
    w.Byte(kMagnifierInitialize).Int(spp).Int(height).Int(width).Int(11).Int(0);
    w.Real(scale).Real(aspect).Real(128.0).Real(256.0).Real(1.0).Real(0.0);
}

// The flag is written as a byte of 0 or 1 between the factor and the contents. The lens rectangle
// may have negative coordinates.
void Magnify(InputWriter& w, int l, int t, int r, int b, double factor, bool autoWindow)
{
    w.Byte(kMagnifierMagnify).Rect(l, t, r, b).Real(factor).Byte(autoWindow ? 1 : 0).Byte(kNoisy);
    w.Byte(kMagnifierErrorText);
}

// The magnifier's samples per pixel follow the format: 1, 1, 3, 3.
struct MagnifierSeed {
    // Its calls take the samples per pixel as well, so WriteSeeds can't run these seeds and main
    // has a loop of its own for them.
    const char* name;
    std::function<void(InputWriter&, int spp)> calls;
};

const std::vector<MagnifierSeed> kMagnifierSeeds = {
    {"lens-2",
     [](InputWriter& w, int spp) {
         MagnifierInit(w, spp, 512, 512, 1.0, 1.0);
         Magnify(w, -50, -50, 50, 50, 2.0, false);
     }},
    {"scale-1.5",
     [](InputWriter& w, int spp) {
         MagnifierInit(w, spp, 512, 512, 1.5, 1.0);
         Magnify(w, -50, -50, 50, 50, 2.0, false);
     }},
    {"aspect-2",
     [](InputWriter& w, int spp) {
         MagnifierInit(w, spp, 512, 512, 1.0, 2.0);
         Magnify(w, -50, -50, 50, 50, 2.0, true);
     }},
    {"placed-and-filled",
     [](InputWriter& w, int spp) {
         MagnifierInit(w, spp, 512, 512, 1.0, 1.0);
         // The lens is placed with the same rectangle that is magnified next, so the two calls
         // agree on where it is.
         w.Byte(kMagnifierPlaceLens).Rect(300, 0, 400, 100);
         w.Byte(kMagnifierFillValue).Int(0x1234);
         Magnify(w, 300, 0, 400, 100, 2.0, false);
         w.Byte(kMagnifierPlaceLens).Rect(-400, -400, -300, -300);
         Magnify(w, -400, -400, -300, -300, 1.5, true);
     }},
    {"refusals",
     [](InputWriter& w, int spp) {
         // Small or degenerate values: a region query for 9 by 9, a factor of 0, and a lens 14
         // pixels a side. The last call carries its own window and a flat source.
         MagnifierInit(w, spp, 64, 64, 1.0, 1.0);
         w.Byte(kMagnifierRegionSize).Rect(0, 0, 9, 9);
         Magnify(w, -20, -20, 20, 20, 0.0, false);
         Magnify(w, -7, -7, 7, 7, 2.0, false);
         w.Byte(kMagnifierWithWindow).Rect(-20, -20, 20, 20).Real(3.0).Real(60.0).Real(20.0).Byte(Flat(30));
     }},
    {"before-initialize", [](InputWriter& w, int) { Magnify(w, -30, -30, 30, 30, 2.0, false); }},
};

// Runs two flips on each initialisation, differing in the integer after the code, 7 and then 0.
// The bytes fit both directions, so main writes these seeds to the vertical and the horizontal
// target.
void FlipSeq(InputWriter& w, int height, int width)
{
    w.Byte(kFlipInitialize).Int(height).Int(width);
    w.Byte(kFlipFlip).Int(7).Byte(kNoisy);
    w.Byte(kFlipFlip).Int(0).Byte(kNoisy);
    w.Byte(kFlipErrorText);
}

const std::vector<Seed> kFlipSeeds = {
    {"limits",
     [](InputWriter& w) {
         // Each side in turn is 15 while the other is 40, then both are 16. Since the sequence
         // goes to both flip targets, each one meets the short side along its own axis.
         FlipSeq(w, 15, 40);
         FlipSeq(w, 40, 15);
         FlipSeq(w, 16, 16);
     }},
    {"heights",
     [](InputWriter& w) {
         // With 17 rows a vertical flip leaves the middle row in place; with 16 each row has a
         // partner.
         FlipSeq(w, 17, 20);
         FlipSeq(w, 16, 20);
     }},
    {"widths",
     [](InputWriter& w) {
         // Eight widths from 16 to 32 in one input, so the columns left over after whole blocks of
         // 8 or 16 vary.
         for (int width : {16, 17, 18, 19, 23, 24, 31, 32}) FlipSeq(w, 16, width);
     }},
    {"before-initialize",
     [](InputWriter& w) {
         w.Byte(kFlipFlip).Int(5).Byte(kNoisy);
         FlipSeq(w, 20, 30);
     }},
};

// The folder has to exist already, since opening a stream creates no directories. An existing file
// is replaced, so running the program again refreshes the corpus under the same names.
void Write(const std::filesystem::path& folder, const std::string& name, const InputWriter& w)
{
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(w.Bytes().data()), static_cast<std::streamsize>(w.Bytes().size()));
}

// Makes four files for each seed, for example fits-1.5-0 to fits-1.5-3, alike except for the first
// byte.
void WriteSeeds(const std::filesystem::path& root, const char* target, const std::vector<Seed>& seeds)
{
    const std::filesystem::path folder = root / target;
    std::filesystem::create_directories(folder);
    for (const Seed& seed : seeds) {
        for (int format = 0; format < 4; ++format) {
            // A new writer for each format; a shared one would carry the bytes of the format
            // before it.
            InputWriter w;
            // The format must come before the calls, as it is the first thing in the input.
            w.Byte(static_cast<std::uint8_t>(format));
            seed.calls(w);
            Write(folder, std::string(seed.name) + "-" + std::to_string(format), w);
        }
    }
}

// The viewer state target: typed keys (zyp_view::Key values), drags, the
// wheel, resizes and leaving, on each of its pictures.
struct ViewerSeed {
    // Events are kept as raw bytes and not as a function, because they are the same for each
    // picture.
    const char* name;
    std::vector<std::uint8_t> events;
};

// A position takes four bytes: a zero and a scaled value for x, then the same for y. The scaling
// holds -40 to 727 in a byte and loses the remainder, so 8, 9 and 10 all become 16. A coordinate
// outside that range would wrap in the cast.
std::vector<std::uint8_t> At(int x, int y)
{
    return {0, static_cast<std::uint8_t>((x + 40) / 3), 0, static_cast<std::uint8_t>((y + 40) / 3)};
}

// In the calls, {kEventMotion} is a vector holding that one byte and not a vector of that length,
// because braces prefer the list constructor.
std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Two bytes for each key press: the event code, then the key value.
std::vector<std::uint8_t> Keys(std::initializer_list<int> keys)
{
    std::vector<std::uint8_t> all;
    for (int key : keys) all.insert(all.end(), {kEventKey, static_cast<std::uint8_t>(key)});
    return all;
}

// Moves along x first and then along y, so a drag has two motion events and passes a corner. The
// button is released where the last motion ended. With four bytes to a position, a drag takes 22
// bytes.
std::vector<std::uint8_t> Drag(int button, int x0, int y0, int x1, int y1)
{
    return Join({{kEventButtonDown, static_cast<std::uint8_t>(button)}, At(x0, y0), {kEventMotion}, At(x1, y0),
                 {kEventMotion}, At(x1, y1), {kEventButtonUp, static_cast<std::uint8_t>(button)}, At(x1, y1)});
}

// Key values in the order zyp_view::Key lists them.
enum : int {
    // Counting starts at 1 and runs on to kKeyReset, which is 24. A key inserted in zyp_view::Key
    // must be inserted at the same place here, or the later names would press other keys.
    kKeyQuit = 1, kKeyZoomIn, kKeyZoomOut, kKeyRotateLeft, kKeyRotateRight, kKeyFlipVertical, kKeyFlipHorizontal,
    kKeyAutoWindow, kKeyImageWindow, kKeySoftTissue, kKeyLung, kKeyBone, kKeyBrain, kKeyInterpolation, kKeyLens,
    kKeyLensDown, kKeyLensUp, kKeyPanLeft, kKeyPanRight, kKeyPanUp, kKeyPanDown, kKeyFramePrevious, kKeyFrameNext,
    kKeyReset,
};

// Every sequence contains a reset, so it also covers the way back from the state built up before
// it. "frames" steps forward three times, one more than a picture of 3 frames has steps, and goes
// back again after the reset. None of them sends kKeyQuit.
const std::vector<ViewerSeed> kViewerSeeds = {
    {"turns-and-flips", Keys({kKeyRotateRight, kKeyRotateRight, kKeyRotateRight, kKeyFlipVertical, kKeyRotateLeft,
                              kKeyFlipHorizontal, kKeyReset})},
    {"zoom-and-pan", Keys({kKeyZoomIn, kKeyZoomIn, kKeyPanLeft, kKeyPanUp, kKeyZoomOut, kKeyPanRight, kKeyPanDown,
                           kKeyInterpolation, kKeyReset})},
    {"windows", Keys({kKeySoftTissue, kKeyLung, kKeyBone, kKeyBrain, kKeyAutoWindow, kKeyImageWindow, kKeyReset})},
    {"frames", Keys({kKeyFrameNext, kKeyFrameNext, kKeyFrameNext, kKeyFramePrevious, kKeyReset, kKeyFramePrevious})},
    {"lens", Join({Keys({kKeyLens}), {kEventMotion}, At(30, 30), Keys({kKeyLensUp, kKeyLensUp}), {kEventMotion},
                   At(200, 10), Keys({kKeyRotateRight, kKeyLensDown}), {kEventLeave}, Keys({kKeyReset})})},
    {"drags", Join({Drag(1, 10, 10, 120, 60), Drag(3, 50, 50, 10, 90), Drag(2, 0, 0, 300, 300), Keys({kKeyReset})})},
    {"wheel", Join({{kEventWheel, 3}, At(20, 20), {kEventWheel, 0xFB}, At(100, 40), {kEventWheel, 40}, At(0, 0),
                    Keys({kKeyReset})})},
    {"resizes", Join({{kEventResize, 0, 0}, Keys({kKeyZoomIn}), {kEventResize, 6, 6}, {kEventResize, 255, 3},
                      {kEventResize, 100, 80}, Keys({kKeyReset})})},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    WriteSeeds(root, "zoom", kZoomSeeds);
    WriteSeeds(root, "bicubic_zoom", kBicubicSeeds);
    WriteSeeds(root, "rotate", kRotateSeeds);
    WriteSeeds(root, "window_level", kWindowSeeds);
    WriteSeeds(root, "flip_vertical", kFlipSeeds);
    // The flip seeds are shared: the bytes are identical and the target's folder decides the
    // direction.
    WriteSeeds(root, "flip_horizontal", kFlipSeeds);

    const std::filesystem::path folder = root / "magnifier";
    std::filesystem::create_directories(folder);
    for (const MagnifierSeed& seed : kMagnifierSeeds) {
        for (int format = 0; format < 4; ++format) {
            InputWriter w;
            w.Byte(static_cast<std::uint8_t>(format));
            // The third and fourth formats have three samples per pixel and the first two have
            // one. An example gets the number that fits the format byte just written.
            seed.calls(w, format >= 2 ? 3 : 1);
            Write(folder, std::string(seed.name) + "-" + std::to_string(format), w);
        }
    }
    const std::filesystem::path viewer = root / "viewer_state";
    std::filesystem::create_directories(viewer);
    for (const ViewerSeed& seed : kViewerSeeds) {
        // Here the first byte chooses one of five pictures and not a pixel format, so each
        // sequence gives five files.
        for (std::uint8_t picture = 0; picture < 5; ++picture) {
            InputWriter w;
            // The picture, 3 frames, an image area of 216 x 176.
            w.Byte(picture).Byte(3).Byte(100).Byte(80);
            // The events come after the four header bytes, copied one by one with no length in
            // front of them.
            for (std::uint8_t b : seed.events) w.Byte(b);
            Write(viewer, std::string(seed.name) + "-" + std::to_string(picture), w);
        }
    }
    return 0;
}
