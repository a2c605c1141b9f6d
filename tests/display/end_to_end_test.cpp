// zyp-display on files written here: its PNG must equal, byte for byte, what
// the library gives for the same calls, drawn on the same display.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pipeline/contact_sheet.h"
#include "dicom_writer.h"
#include "display_fixture.h"
#include "reading/phantom.h"

namespace display_test {
namespace {

// Compares two routes to the same picture: the program in a child process, and the library called
// from this process. Tests build the expected side themselves with Library, ZoomInto and Canvas,
// then hand it to ExpectSame with what Display returns.
class DisplayEndToEnd : public ScratchTest {
protected:
    // Runs the program on input with the library named explicitly, and decodes its PNG.
    Png Display(const std::string& input, std::vector<std::string> options, std::string* out = nullptr)
    {
        std::vector<std::string> arguments{"--library", ZYP_LIBRARY_FILE, "-o", File("out.png")};
        if (!input.empty()) {
            arguments.push_back(input);
        }
        arguments.insert(arguments.end(), options.begin(), options.end());
        const RunResult run = RunDisplay(arguments);
        // Calls within a test reuse out.png, so this check also tells when the picture decoded
        // below may be left from an earlier run.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (out != nullptr) {
            *out = run.out;
        }
        Png png;
        EXPECT_TRUE(ReadPng(File("out.png"), &png));
        return png;
    }
};

// The sizes are asserted first, since the loop indexes both buffers by the length of one. An
// ASSERT leaves only this function; the calling test goes on.
void ExpectSame(const Png& actual, const Png& expected)
{
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.channels, expected.channels);
    std::size_t differing = 0;
    std::size_t first = 0;
    // Runs backwards so that first ends on the lowest differing index. The message turns it into
    // column and row: byte 9025 of a 64 pixel wide colour image is in pixel 3008, hence (0, 47).
    for (std::size_t i = actual.data.size(); i-- > 0;) {
        if (actual.data[i] != expected.data[i]) {
            ++differing;
            first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first difference at byte " << first << " (pixel "
                             << first / actual.channels % actual.width << ", "
                             << first / actual.channels / actual.width << ")";
}

// Neighbouring samples step by 7 and each row adds another 13, so flipped rows, swapped channels
// or a shifted picture show up as differences. In a grey image 48 wide with seed 3, the first row
// starts 3, 10, 17 and the second with (48 * 7 + 13 + 3) % 251 = 101.
TestImage Gradient(std::int32_t width, std::int32_t height, int channels, unsigned seed)
{
    TestImage image{width, height, channels, 1, {}};
    image.samples.resize(static_cast<std::size_t>(width) * height * channels);
    for (std::size_t i = 0; i < image.samples.size(); ++i) {
        image.samples[i] = static_cast<unsigned char>((i * 7 + (i / channels / width) * 13 + seed) % 251);
    }
    return image;
}

// count is in samples, not bytes: 16-bit callers pass half the source size. The result has one
// byte a sample, whatever went in.
std::vector<unsigned char> Windowed(ZYP_image::IWindowLevel* level, const std::vector<unsigned char>& source,
                                    std::size_t count, double center, double width)
{
    std::vector<unsigned char> out(count);
    EXPECT_GT(level->ApplyWindow(source.data(), static_cast<std::int32_t>(count), out.data(), center, width), 0);
    return out;
}

// Monochrome DICOM sample layouts. Each stored value v in range is written
// into its word as the file describes it; the library must see v itself.
struct MonochromeCase {
    const char* name;
    int bitsAllocated, bitsStored, highBit, pixelRepresentation;
    const char* photometric;
    const char* slope;
    const char* intercept;
    int low, high;             // stored values low..high
    unsigned lowBitsNoise;     // written below the stored bits, to be ignored
    // Signed 8-bit data takes this way too, its samples widened to two bytes.
    bool wideClass;            // shown through the 16bit class
};

// googletest finds PrintTo by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const MonochromeCase& c, std::ostream* os)
{
    *os << c.name;
}

const MonochromeCase kMonochromeCases[] = {
    // Two's complement without sign extension, as scanners write it; real = 2 v - 1024.
    {"Signed12In16WithRescale", 16, 12, 11, 1, "MONOCHROME2", "2", "-1024", -1000, 1999, 0, true},
    // Stored bits at the top of the word, other bits below them.
    {"Unsigned12AtHighBit15", 16, 12, 15, 0, "MONOCHROME2", "1", "-1024", 0, 4095, 0x9, true},
    {"Signed8NeedsTheSignedClass", 8, 8, 7, 1, "MONOCHROME2", "1", "0", -128, 127, 0, true},
    {"Monochrome1IsInverted", 8, 8, 7, 0, "MONOCHROME1", "1", "0", 0, 255, 0, false},
};

class MonochromeDicom : public DisplayEndToEnd, public ::testing::WithParamInterface<MonochromeCase> {};

// Each value goes two ways: packed into the file's word by shift and mask, and as a plain
// little-endian sample into expected, which the library windows directly. The pictures are sure to
// agree only if the program unpacks the word to that same value.
TEST_P(MonochromeDicom, ShowsTheStoredValuesInTheFileWindow)
{
    const MonochromeCase& c = GetParam();
    DicomLayout layout;
    layout.rows = 32;
    layout.columns = 40;
    layout.bitsAllocated = c.bitsAllocated;
    layout.bitsStored = c.bitsStored;
    layout.highBit = c.highBit;
    layout.pixelRepresentation = c.pixelRepresentation;
    layout.photometric = c.photometric;
    layout.rescaleSlope = c.slope;
    layout.rescaleIntercept = c.intercept;
    // Two windows in one attribute, the doubled backslash being DICOM's single separator. The
    // expected picture uses the first, 40 and 200.
    layout.windowCenter = "40\\300";
    layout.windowWidth = "200\\1500";
    // Number of bits below the stored ones: 15 + 1 - 12 = 4 in the high bit 15 case, 0 in the
    // others.
    const int shift = c.highBit + 1 - c.bitsStored;
    TestImage expected{layout.columns, layout.rows, 1, c.wideClass ? 2 : 1, {}};
    for (std::int32_t i = 0; i < layout.rows * layout.columns; ++i) {
        // Starts at low and steps by 37, wrapping within the range. 37 shares no factor with the
        // range sizes 3000, 4096 and 256, so no value repeats before the whole range has been
        // used.
        const int value = c.low + (i * 37) % (c.high - c.low + 1);
        const unsigned mask = (1u << c.bitsStored) - 1;
        // With high bit 15, value 37 (0x025) becomes 0x0250 and, with the noise 0x9, 0x0259. The
        // signed value -1000 is written as 0x0C18, its top four bits left clear, so the reader
        // must extend bit 11 itself.
        const unsigned word = ((static_cast<unsigned>(value) & mask) << shift) | (c.lowBitsNoise & ((1u << shift) - 1));
        if (c.bitsAllocated == 16) {
            layout.words.push_back(static_cast<std::uint16_t>(word));
        } else {
            layout.bytes.push_back(static_cast<std::uint8_t>(word));
        }
        expected.samples.push_back(static_cast<unsigned char>(value & 0xFF));
        if (c.wideClass) {
            expected.samples.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
        }
    }
    ASSERT_TRUE(WriteDicom(File("mono.dcm"), layout));

    // These bring the file's window into stored units below: with slope 2 and intercept -1024,
    // centre 40 becomes (40 + 1024) / 2 = 532 and width 200 becomes 100.
    const double slope = std::atof(c.slope);
    const double intercept = std::atof(c.intercept);
    Library library(c.wideClass ? ZYP_image::CLSID_ZYP16bit : ZYP_image::CLSID_ZYP8bit);
    const std::vector<unsigned char> source = BottomUp(expected);
    // The high bit passed is bitsStored - 1, not the file's, because the samples in expected
    // already lie at the bottom of their words: 11 even where the file says 15.
    ASSERT_TRUE(library.windowLevel->Initialize(1, layout.rows, layout.columns, c.pixelRepresentation, c.bitsStored - 1,
                                                static_cast<float>(slope), static_cast<float>(intercept)));
    // The file's window is in real units, the library's in stored units.
    auto windowed = Windowed(library.windowLevel, source, source.size() / expected.bytesPerSample,
                             (40 - intercept) / slope, 200 / slope);
    // In MONOCHROME1 the lowest values are the brightest, so the windowed bytes are inverted, 0
    // becoming 255.
    if (std::string(c.photometric) == "MONOCHROME1") {
        for (unsigned char& b : windowed) {
            b = static_cast<unsigned char>(255 - b);
        }
    }
    const Picture zoomed =
        ZoomInto(library.zoom, windowed, layout.columns, layout.rows, layout.columns, layout.rows, 1.0, 1, false);

    ExpectSame(Display(File("mono.dcm"), {}), Canvas(zoomed, layout.columns, layout.rows, 1));
}

// The case names become part of the test names, so they must be unique and hold letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, MonochromeDicom, ::testing::ValuesIn(kMonochromeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At 1.5 the 48 x 40 image covers about 72 x 60 of the 100 x 80 display, so the black border
// around it is compared as well.
TEST_F(DisplayEndToEnd, EightBitDicomZoomedIntoALargerDisplay)
{
    const TestImage image = Gradient(48, 40, 1, 3);
    DicomLayout layout;
    layout.rows = image.height;
    layout.columns = image.width;
    layout.windowCenter = "100";
    layout.windowWidth = "120";
    layout.bytes = image.samples;
    ASSERT_TRUE(WriteDicom(File("mono8.dcm"), layout));

    Library library(ZYP_image::CLSID_ZYP8bit);
    const std::vector<unsigned char> source = BottomUp(image);
    ASSERT_TRUE(library.windowLevel->Initialize(1, image.height, image.width, 0, 7, 1.0f, 0.0f));
    const auto windowed = Windowed(library.windowLevel, source, source.size(), 100, 120);
    const Picture zoomed = ZoomInto(library.zoom, windowed, image.width, image.height, 100, 80, 1.5, 1, false);

    ExpectSame(Display(File("mono8.dcm"), {"--zoom", "1.5", "--display", "100x80"}), Canvas(zoomed, 100, 80, 1));
}

// Colour has no window step here: zoom, then turn. At factor 2 the image would be 72 x 56, wider
// than the 48 x 64 rectangle it is zoomed into.
TEST_F(DisplayEndToEnd, RgbDicomBicubicZoomedAndTurned)
{
    const TestImage image = Gradient(36, 28, 3, 11);
    DicomLayout layout;
    layout.rows = image.height;
    layout.columns = image.width;
    layout.samplesPerPixel = 3;
    layout.photometric = "RGB";
    layout.bytes = image.samples;
    ASSERT_TRUE(WriteDicom(File("rgb.dcm"), layout));

    Library library(ZYP_image::CLSID_ZYP24bit);
    // A turned display of 64 x 48 shows a zoom into the turned rectangle.
    const Picture zoomed = ZoomInto(library.bicubic, BottomUp(image), image.width, image.height, 48, 64, 2.0, 3, false);
    const Picture turned = Rotate(library.rotate, zoomed, 90);

    ExpectSame(Display(File("rgb.dcm"), {"--bicubic", "2", "--display", "64x48", "--rotate", "90"}),
               Canvas(turned, 64, 48, 3));
}

TEST_F(DisplayEndToEnd, PlanarRgbDicomUsesTheThreePlaneClass)
{
    const TestImage image = Gradient(33, 21, 3, 5);
    DicomLayout layout;
    layout.rows = image.height;
    layout.columns = image.width;
    layout.samplesPerPixel = 3;
    layout.photometric = "RGB";
    layout.planarConfiguration = 1;
    // Planar files hold the red plane, then green, then blue.
    for (int k = 0; k < 3; ++k) {
        for (std::size_t p = 0; p < image.samples.size() / 3; ++p) {
            layout.bytes.push_back(image.samples[p * 3 + k]);
        }
    }
    ASSERT_TRUE(WriteDicom(File("planar.dcm"), layout));

    Library library(ZYP_image::CLSID_ZYP8bitThreeChannels);
    Picture zoomed =
        ZoomInto(library.zoom, BottomUp(image, true), image.width, image.height, image.width, image.height, 1.0, 3, true);
    library.flipHorizontal->Initialize(zoomed.Height(), zoomed.Width());
    ASSERT_EQ(library.flipHorizontal->Flip(zoomed.bytes.data(), 1), 1);

    ExpectSame(Display(File("planar.dcm"), {"--flip", "h"}), Canvas(zoomed, image.width, image.height, 3));
}

// autoWindow and flip ('v', or 0 for none) tell the test which library calls to make, options
// tells the program; the two have to describe the same run.
struct PgmCase {
    const char* name;
    // Has to be above 255, since the test writes two bytes a sample and PGM does so only beyond
    // that.
    int maxValue;
    std::vector<std::string> options;
    bool autoWindow;
    char flip;
};

void PrintTo(const PgmCase& c, std::ostream* os)
{
    *os << c.name;
}

class Pgm16 : public DisplayEndToEnd, public ::testing::WithParamInterface<PgmCase> {};

TEST_P(Pgm16, WindowsThenFlips)
{
    const PgmCase& c = GetParam();
    const std::int32_t width = 60;
    const std::int32_t height = 50;
    TestImage image{width, height, 1, 2, {}};
    // PGM puts the high byte of a 16-bit sample first, the library's layout the low byte, so the
    // values are written out in both orders.
    std::vector<unsigned char> bigEndian;
    for (std::int32_t i = 0; i < width * height; ++i) {
        const int value = (i * 53) % (c.maxValue + 1);
        image.samples.push_back(static_cast<unsigned char>(value & 0xFF));
        image.samples.push_back(static_cast<unsigned char>(value >> 8));
        bigEndian.push_back(static_cast<unsigned char>(value >> 8));
        bigEndian.push_back(static_cast<unsigned char>(value & 0xFF));
    }
    WriteBytes(File("wide.pgm"), "P5\n# sixteen bits\n60 50\n" + std::to_string(c.maxValue) + "\n", bigEndian);

    // Finds the smallest bit count that holds maxValue: 4095 gives 12, 1000 gives 10, since 512 is
    // too small and 1024 is enough.
    int bits = 0;
    while ((1 << bits) <= c.maxValue) {
        ++bits;
    }
    Library library(ZYP_image::CLSID_ZYP16bit);
    const std::vector<unsigned char> source = BottomUp(image);
    std::vector<unsigned char> windowed(source.size() / 2);
    ASSERT_TRUE(library.windowLevel->Initialize(1, height, width, 0, bits - 1, 1.0f, 0.0f));
    if (c.autoWindow) {
        ASSERT_GT(library.windowLevel->ApplyAutoWindow(source.data(), static_cast<std::int32_t>(windowed.size()),
                                                       windowed.data()),
                  0);
    } else {
        // Without a window option the program is expected to show the full range: for 1000, centre
        // 500.5 and width 1001.
        windowed = Windowed(library.windowLevel, source, windowed.size(), (c.maxValue + 1) / 2.0, c.maxValue + 1.0);
    }
    Picture zoomed = ZoomInto(library.zoom, windowed, width, height, width, height, 1.0, 1, false);
    if (c.flip == 'v') {
        library.flipVertical->Initialize(zoomed.Height(), zoomed.Width());
        ASSERT_EQ(library.flipVertical->Flip(zoomed.bytes.data(), 1), 1);
    }

    ExpectSame(Display(File("wide.pgm"), c.options), Canvas(zoomed, width, height, 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, Pgm16,
                         ::testing::Values(PgmCase{"AutoWindowFlipped", 4095, {"--auto-window", "--flip", "v"}, true, 'v'},
                                           PgmCase{"FullRangeByDefault", 1000, {}, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LensCase {
    const char* name;
    int channels;
    bool planar;
    const CLSID* clsid;
};

void PrintTo(const LensCase& c, std::ostream* os)
{
    *os << c.name;
}

class Lens : public DisplayEndToEnd, public ::testing::WithParamInterface<LensCase> {};

// The expected display is built in two layers: the zoomed image, then the library's lens picture
// drawn over it. The magnifier is given the source pixels, not the zoomed picture.
TEST_P(Lens, LensPictureLiesOverItsPlace)
{
    const LensCase& c = GetParam();
    const TestImage image = Gradient(64, 48, c.channels, 17);
    std::string input = File("lens.pgm");
    if (c.planar) {
        DicomLayout layout;
        layout.rows = image.height;
        layout.columns = image.width;
        layout.samplesPerPixel = 3;
        layout.photometric = "RGB";
        layout.planarConfiguration = 1;
        for (int k = 0; k < 3; ++k) {
            for (std::size_t p = 0; p < image.samples.size() / 3; ++p) {
                layout.bytes.push_back(image.samples[p * 3 + k]);
            }
        }
        input = File("lens.dcm");
        ASSERT_TRUE(WriteDicom(input, layout));
    } else {
        WriteBytes(input, c.channels == 3 ? "P6 64 48 255\n" : "P5 64 48 255\n", image.samples);
    }

    Library library(*c.clsid);
    const std::vector<unsigned char> source = BottomUp(image, c.planar);
    const Picture zoomed = ZoomInto(library.zoom, source, 64, 48, 64, 48, 1.0, c.channels, c.planar);
    Png expected = Canvas(zoomed, 64, 48, c.channels);

    // The lens over image pixels 20..43 x 18..33, relative to the image centre.
    library.magnifier->Initialize(c.channels, 48, 64, 7, 0, 1.0, 1.0, 128.0, 256.0, 1.0f, 0.0f);
    // The option's 20,18,44,34 counts from the image's top left corner, the library from its
    // centre, so half of 64 x 48 is taken off: (-12, -6) to (12, 10), right and bottom exclusive.
    const RECT lens{20 - 32, 18 - 24, 44 - 32, 34 - 24};
    RECT placed{};
    ASSERT_TRUE(library.magnifier->PlaceLens(lens, &placed));
    Picture picture;
    picture.channels = c.channels;
    picture.planar = c.planar;
    picture.bytes.resize(24 * 16 * c.channels);
    const std::int32_t produced =
        library.magnifier->MagnifyWithWindow(source.data(), lens, picture.bytes.data(), 2.0, 128, 256);
    // The result packs two numbers, the width in the low 16 bits and the height above: 24 x 16
    // would be 0x100018. Zero counts as failure.
    ASSERT_NE(produced, 0);
    const std::int32_t width = produced & 0xFFFF;
    const std::int32_t height = produced >> 16;
    picture.bytes.resize(static_cast<std::size_t>(width) * height * c.channels);
    // Centred on the lens.
    picture.rect.left = (placed.left + placed.right) / 2 - width / 2;
    picture.rect.top = (placed.top + placed.bottom) / 2 - height / 2;
    // rect must span exactly the produced size, because DrawOnto takes its row length and plane
    // size from it.
    picture.rect.right = picture.rect.left + width;
    picture.rect.bottom = picture.rect.top + height;
    DrawOnto(expected, picture);

    const Png actual = Display(input, {"--lens", "20,18,44,34", "--lens-factor", "2"});
    ExpectSame(actual, expected);
    // Makes sure the lens changes something; if its picture matched what lies under it, a program
    // that ignored --lens could still pass.
    EXPECT_NE(actual.data, Canvas(zoomed, 64, 48, c.channels).data) << "the lens left no trace";
}

INSTANTIATE_TEST_SUITE_P(Cases, Lens,
                         ::testing::Values(LensCase{"Pgm8", 1, false, &ZYP_image::CLSID_ZYP8bit},
                                           LensCase{"Ppm", 3, false, &ZYP_image::CLSID_ZYP24bit},
                                           LensCase{"PlanarDicom", 3, true, &ZYP_image::CLSID_ZYP8bitThreeChannels}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayEndToEnd, ChosenFrameAndRleCompressionGiveThatFrame)
{
    // Three distinct frames; frame 2 alone, plain and RLE compressed, must show the same.
    DicomLayout frames;
    frames.rows = 24;
    frames.columns = 20;
    frames.frames = 3;
    // Copied before any frame is added, so it takes over the geometry but no pixels.
    DicomLayout second = frames;
    second.frames = 1;
    for (int f = 0; f < 3; ++f) {
        // Seeds 0, 40 and 80 shift every sample, so the frames differ everywhere.
        const TestImage image = Gradient(20, 24, 1, 40u * f);
        frames.bytes.insert(frames.bytes.end(), image.samples.begin(), image.samples.end());
        if (f == 1) {
            second.bytes = image.samples;
        }
    }
    ASSERT_TRUE(WriteDicom(File("frames.dcm"), frames));
    DicomLayout compressed = second;
    compressed.rle = true;
    ASSERT_TRUE(WriteDicom(File("second.dcm"), second));
    ASSERT_TRUE(WriteDicom(File("second-rle.dcm"), compressed));
    {
        // Looks for the RLE Lossless transfer syntax in the file itself. Had the writer stored
        // plain pixels, the comparison below could pass without testing any decompression.
        std::ifstream in(File("second-rle.dcm"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NE(bytes.find("1.2.840.10008.1.2.5"), std::string::npos) << "not written as RLE Lossless";
    }

    const Png chosen = Display(File("frames.dcm"), {"--frame", "2"});
    ExpectSame(chosen, Display(File("second.dcm"), {}));
    ExpectSame(Display(File("second-rle.dcm"), {}), chosen);
    // A program that showed frame 2 whatever number it got would pass the two checks above.
    EXPECT_NE(Display(File("frames.dcm"), {"--frame", "1"}).data, chosen.data);
}

// Without --frame the first frame shows, and the program says which it showed.
TEST_F(DisplayEndToEnd, MultiFrameFileShowsTheFrameItSays)
{
    DicomLayout frames;
    frames.rows = 24;
    frames.columns = 20;
    frames.frames = 3;
    for (int f = 0; f < 3; ++f) {
        const TestImage image = Gradient(20, 24, 1, 40u * f);
        frames.bytes.insert(frames.bytes.end(), image.samples.begin(), image.samples.end());
    }
    ASSERT_TRUE(WriteDicom(File("frames.dcm"), frames));

    std::string said;
    const Png first = Display(File("frames.dcm"), {}, &said);
    EXPECT_NE(said.find("frame 1 of 3"), std::string::npos) << said;
    ExpectSame(first, Display(File("frames.dcm"), {"--frame", "1"}));
    EXPECT_NE(Display(File("frames.dcm"), {"--frame", "3"}, &said).data, first.data);
    EXPECT_NE(said.find("frame 3 of 3"), std::string::npos) << said;
}

// An image below the library's 16 x 16 is zoomed up until its shorter side
// reaches it, when no zoom or display is asked for.
struct SmallCase {
    const char* name;
    std::int32_t width, height;
    int channels;
    double factor;
    // Size times factor, rounded to the nearest pixel: 40 * 16 / 6 = 106.67 gives 107 and 16 * 1.6
    // = 25.6 gives 26.
    std::int32_t shownWidth, shownHeight;
};

void PrintTo(const SmallCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmallImage : public DisplayEndToEnd, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(SmallImage, ZoomedUpToTheLibrarysMinimum)
{
    const SmallCase& c = GetParam();
    const TestImage image = Gradient(c.width, c.height, c.channels, 9);
    const std::string input = File(c.channels == 3 ? "small.ppm" : "small.pgm");
    WriteBytes(input, std::string(c.channels == 3 ? "P6 " : "P5 ") + std::to_string(c.width) + " " +
                          std::to_string(c.height) + " 255\n",
               image.samples);

    Library library(c.channels == 3 ? ZYP_image::CLSID_ZYP24bit : ZYP_image::CLSID_ZYP8bit);
    const Picture zoomed = ZoomInto(library.zoom, BottomUp(image), c.width, c.height, c.shownWidth, c.shownHeight,
                                    c.factor, c.channels, false);

    std::string said;
    ExpectSame(Display(input, {}, &said), Canvas(zoomed, c.shownWidth, c.shownHeight, c.channels));
    EXPECT_NE(said.find("(zoomed up to the library's 16 x 16 minimum)"), std::string::npos) << said;
}

// The last case is already 16 wide, so its height alone forces the zoom: 16 / 10 = 1.6.
INSTANTIATE_TEST_SUITE_P(Cases, SmallImage,
                         ::testing::Values(SmallCase{"ShortSideSix", 40, 6, 1, 16.0 / 6, 107, 16},
                                           SmallCase{"ThreeByThreeColour", 3, 3, 3, 16.0 / 3, 16, 16},
                                           SmallCase{"WideEnoughTallTooShort", 16, 10, 1, 1.6, 26, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a zoom but no display size, the display follows the zoomed image: 80 x 64 at 0.5 gives 40 x
// 32.
TEST_F(DisplayEndToEnd, PpmZoomedDownToItsOwnDisplay)
{
    const TestImage image = Gradient(80, 64, 3, 23);
    WriteBytes(File("colour.ppm"), "P6\n80 64\n255\n", image.samples);

    Library library(ZYP_image::CLSID_ZYP24bit);
    const Picture zoomed = ZoomInto(library.zoom, BottomUp(image), 80, 64, 40, 32, 0.5, 3, false);

    ExpectSame(Display(File("colour.ppm"), {"--zoom", "0.5"}), Canvas(zoomed, 40, 32, 3));
}

// The phantom as the library windows and zooms it, shown whole.
Png PhantomDisplayed(Library& library, double center, double width, double factor, std::int32_t side)
{
    // The phantom's pixels go to the library as they are, 16-bit samples already in its row order,
    // so BottomUp is not needed.
    const zyp_display::SourceImage phantom = zyp_display::MakePhantom();
    // With slope 1 and intercept -1024 a stored value is the real one plus 1024, which is why the
    // window centre moves (40 to 1064) and the width stays. EXPECT and not ASSERT, as this
    // function returns a value.
    EXPECT_TRUE(library.windowLevel->Initialize(1, phantom.height, phantom.width, 0, 11, 1.0f, -1024.0f));
    const auto windowed = Windowed(library.windowLevel, phantom.pixels, phantom.pixels.size() / 2, center + 1024, width);
    const Picture zoomed = ZoomInto(library.zoom, windowed, phantom.width, phantom.height, side, side, factor, 1, false);
    return Canvas(zoomed, side, side, 1);
}

TEST_F(DisplayEndToEnd, PhantomInItsSoftTissueWindow)
{
    Library library(ZYP_image::CLSID_ZYP16bit);
    ExpectSame(Display("", {}), PhantomDisplayed(library, 40, 400, 1.0, 512));
}

TEST_F(DisplayEndToEnd, ContactSheetTilesShowTheLibraryResults)
{
    const Png sheet = Display("", {"--sheet"});
    ASSERT_EQ(sheet.channels, 3);
    Library library(ZYP_image::CLSID_ZYP16bit);
    const Png softTissue = PhantomDisplayed(library, 40, 400, 0.5, zyp_display::kSheetTile);
    const Png bone = PhantomDisplayed(library, 400, 1800, 0.5, zyp_display::kSheetTile);
    // If the two windows gave the same picture, swapped tiles would go unnoticed.
    ASSERT_NE(softTissue.data, bone.data);

    for (const auto& [index, expected] : {std::pair{0, &softTissue}, std::pair{1, &bone}}) {
        int x = 0;
        int y = 0;
        zyp_display::ContactSheetTileOrigin(index, &x, &y);
        ASSERT_LE(x + expected->width, sheet.width);
        ASSERT_LE(y + expected->height, sheet.height);
        Png tile{expected->width, expected->height, 1, {}};
        for (std::int32_t r = 0; r < tile.height; ++r) {
            for (std::int32_t c = 0; c < tile.width; ++c) {
                // Grey tiles fill all three channels alike.
                const unsigned char* pixel = &sheet.data[((static_cast<std::size_t>(y) + r) * sheet.width + x + c) * 3];
                EXPECT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2]);
                tile.data.push_back(pixel[0]);
            }
        }
        // ExpectSame reports lines in its own body; the trace adds which tile failed.
        SCOPED_TRACE("tile " + std::to_string(index));
        ExpectSame(tile, *expected);
    }
}

using RegisterFn = HRESULT (*)();

// Registered through the library's own export, the class is found without --library.
TEST_F(DisplayEndToEnd, FindsTheLibraryThroughTheRegistry)
{
    const std::string registry = File("registry.reg");
    const char* previous = std::getenv("ZYP_REGISTRY_FILE");
    // A copy, because setenv below may invalidate the pointer getenv returned; afterwards previous
    // only tells whether the variable was set.
    const std::string saved = previous ? previous : "";
    ::setenv("ZYP_REGISTRY_FILE", registry.c_str(), 1);
    // The variable is set before the library is loaded and registered, since its exports run in
    // this process and see this process's environment. The program gets the same file name through
    // environment.
    void* module = ::dlopen(ZYP_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto registerServer = reinterpret_cast<RegisterFn>(::dlsym(module, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<RegisterFn>(::dlsym(module, "DllUnregisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_NE(unregisterServer, nullptr);

    const std::vector<std::string> environment{"ZYP_REGISTRY_FILE=" + registry};
    const std::vector<std::string> arguments{"-o", File("registered.png")};
    EXPECT_EQ(registerServer(), S_OK);
    RunResult run = RunDisplay(arguments, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Png viaRegistry;
    EXPECT_TRUE(ReadPng(File("registered.png"), &viaRegistry));
    ExpectSame(viaRegistry, Display("", {}));

    // Removed so that the check for its absence at the end speaks for the second run.
    std::filesystem::remove(File("registered.png"));
    EXPECT_EQ(unregisterServer(), S_OK);
    run = RunDisplay(arguments, environment);
    // An unregistered class must end in exit code 4, a message on stderr and no output file.
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.err.find("is not registered"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(File("registered.png")));

    ::dlclose(module);
    // Later tests in this process share the environment, so a variable that was unset must be
    // unset again, not left empty.
    if (previous) {
        ::setenv("ZYP_REGISTRY_FILE", saved.c_str(), 1);
    } else {
        ::unsetenv("ZYP_REGISTRY_FILE");
    }
}

}  // namespace
}  // namespace display_test
