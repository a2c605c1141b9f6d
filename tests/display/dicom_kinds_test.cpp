// The kinds of DICOM image the readers bring to a library class, on files
// written here: each decoded frame must hold the pixels worked out by hand
// (or by the writing program), in the library's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dicom_writer.h"
#include "display_fixture.h"
#include "reading/image_file.h"

namespace display_test {
namespace {

using zyp_display::PixelFormat;
using zyp_display::SourceImage;

struct Rgb {
    unsigned char r, g, b;
};

// YCbCr triplets and their RGB, worked out by hand from the full-range
// equations (R = Y + 1.402 Cr', G = Y - 0.344136 Cb' - 0.714136 Cr',
// B = Y + 1.772 Cb', primes meaning less 128), rounded and clamped.
struct YbrSample {
    int y, cb, cr;
    Rgb rgb;
};
const YbrSample kYbr[] = {
    {128, 128, 128, {128, 128, 128}},
    {100, 128, 228, {240, 29, 100}},   // 240.2, 28.59, 100
    {50, 250, 128, {50, 8, 255}},      // 50, 8.02, 266.2
    {200, 0, 0, {21, 255, 0}},         // 20.54, 335.5, -26.8
    {60, 128, 228, {200, 0, 60}},      // 200.2, -11.4, 60
    {200, 128, 128, {200, 200, 200}},
};

// What a case expects of the frame read.
struct Expected {
    PixelFormat format = PixelFormat::Gray8;
    TestImage image;  // top row first
    bool planar = false;
    int pixelRepresentation = 0;
    double slope = 1.0;
    double intercept = 0.0;
    std::string note;  // part of the description
};

struct Fixture {
    DicomLayout layout;
    int frame = 0;
    Expected expected;
};

TestImage Image(std::int32_t width, std::int32_t height, int channels, int bytesPerSample)
{
    return TestImage{width, height, channels, bytesPerSample, {}};
}

void PushRgb(TestImage& image, Rgb rgb)
{
    image.samples.insert(image.samples.end(), {rgb.r, rgb.g, rgb.b});
}

Fixture YbrFull(bool planar)
{
    Fixture f{MakeLayout(16, 16, "YBR_FULL", 3, 8), 0, {}};
    f.layout.planarConfiguration = planar ? 1 : 0;
    f.expected.format = PixelFormat::Rgb24;
    f.expected.image = Image(16, 16, 3, 1);
    f.expected.note = "YBR_FULL converted to RGB";
    std::vector<std::uint8_t> planes[3];
    for (int i = 0; i < 16 * 16; ++i) {
        const YbrSample& s = kYbr[(i / 16 / 4 + i % 16 / 3) % std::size(kYbr)];
        for (int k = 0; k < 3; ++k) {
            const int value = k == 0 ? s.y : (k == 1 ? s.cb : s.cr);
            (planar ? planes[k] : f.layout.bytes).push_back(static_cast<std::uint8_t>(value));
        }
        PushRgb(f.expected.image, s.rgb);
    }
    for (const auto& plane : planes) {
        f.layout.bytes.insert(f.layout.bytes.end(), plane.begin(), plane.end());
    }
    return f;
}

// 17 columns: the last pair's second luminance is there but shows nowhere.
Fixture YbrFull422()
{
    Fixture f{MakeLayout(17, 16, "YBR_FULL_422", 3, 8), 0, {}};
    f.expected.format = PixelFormat::Rgb24;
    f.expected.image = Image(17, 16, 3, 1);
    f.expected.note = "chrominance repeated over each pair of columns";
    // Pairs sharing their chrominance: kYbr 1 and 4, kYbr 0 and 5.
    const int pairs[2][2] = {{1, 4}, {0, 5}};
    for (int r = 0; r < 16; ++r) {
        for (int p = 0; p < 9; ++p) {
            const int* pair = pairs[(r + p) % 2];
            const YbrSample& a = kYbr[pair[0]];
            const YbrSample& b = kYbr[pair[1]];
            f.layout.bytes.insert(f.layout.bytes.end(), {static_cast<std::uint8_t>(a.y), static_cast<std::uint8_t>(b.y),
                                                         static_cast<std::uint8_t>(a.cb),
                                                         static_cast<std::uint8_t>(a.cr)});
            PushRgb(f.expected.image, a.rgb);
            if (2 * p + 1 < 17) {
                PushRgb(f.expected.image, b.rgb);
            }
        }
    }
    return f;
}

// Indices below the first mapped value take the first entry, above the
// last the last.
Fixture Palette(int indexBits, int entryBits)
{
    const int entries = 256;
    const int first = indexBits == 8 ? 10 : 1000;
    Fixture f{MakeLayout(20, 16, "PALETTE COLOR", 1, indexBits), 0, {}};
    f.layout.paletteDescriptor = {static_cast<std::uint16_t>(entries), static_cast<std::uint16_t>(first),
                                  static_cast<std::uint16_t>(entryBits)};
    f.expected.format = PixelFormat::Rgb24;
    f.expected.image = Image(20, 16, 3, 1);
    f.expected.note = entryBits == 16 ? "16-bit entries brought to 8 bits" : "palette colour looked up";
    auto red = [](int e) { return e; };
    auto green = [](int e) { return 255 - e; };
    auto blue = [](int e) { return (e * 37) % 256; };
    for (int e = 0; e < entries; ++e) {
        const int colours[3] = {red(e), green(e), blue(e)};
        for (int k = 0; k < 3; ++k) {
            if (entryBits == 16) {
                // 257 v is v in 8 bits; 255 x 257 = 65535 makes the table truly 16-bit.
                f.layout.paletteData[k].push_back(static_cast<std::uint16_t>(colours[k] * 257));
            } else if (e % 2 == 0) {
                f.layout.paletteData[k].push_back(static_cast<std::uint16_t>(colours[k]));
            } else {
                f.layout.paletteData[k].back() |= static_cast<std::uint16_t>(colours[k] << 8);
            }
        }
    }
    for (int i = 0; i < 20 * 16; ++i) {
        const int index = indexBits == 8 ? (i * 7) % 256 : first - 5 + (i * 7) % (entries + 10);
        if (indexBits == 8) {
            f.layout.bytes.push_back(static_cast<std::uint8_t>(index));
        } else {
            f.layout.words.push_back(static_cast<std::uint16_t>(index));
        }
        const int e = std::clamp(index - first, 0, entries - 1);
        PushRgb(f.expected.image, {static_cast<unsigned char>(red(e)), static_cast<unsigned char>(green(e)),
                                   static_cast<unsigned char>(blue(e))});
    }
    return f;
}

// 12 bits of 16 per channel, planar: v x 255 / 4095 rounded; 9 and 4000
// tell it from keeping the top 8 bits (0.56 and 249.08 against 0 and 250).
Fixture Rgb16Planar()
{
    Fixture f{MakeLayout(16, 16, "RGB", 3, 16), 0, {}};
    f.layout.bitsStored = 12;
    f.layout.highBit = 11;
    f.layout.planarConfiguration = 1;
    f.expected.format = PixelFormat::RgbPlanar;
    f.expected.planar = true;
    f.expected.image = Image(16, 16, 3, 1);
    f.expected.note = "12 bits per channel brought to 8";
    const std::pair<std::uint16_t, unsigned char> values[] = {{0, 0},      {8, 0},      {9, 1},     {16, 1},
                                                              {2048, 128}, {4000, 249}, {4095, 255}};
    std::vector<std::uint16_t> planes[3];
    for (int i = 0; i < 16 * 16; ++i) {
        for (int k = 0; k < 3; ++k) {
            const auto& [stored, shown] = values[(i + 2 * k) % std::size(values)];
            planes[k].push_back(stored);
            f.expected.image.samples.push_back(shown);
        }
    }
    for (const auto& plane : planes) {
        f.layout.words.insert(f.layout.words.end(), plane.begin(), plane.end());
    }
    return f;
}

// Three frames of 7 x 5 bits, one after another with no padding: frame 2
// starts at bit 35, inside a byte.
Fixture OneBitSecondFrame(const char* photometric)
{
    Fixture f{MakeLayout(7, 5, photometric, 1, 1), 2, {}};
    f.layout.frames = 3;
    f.layout.rescaleSlope = "2";
    f.layout.rescaleIntercept = "-1";
    f.expected.image = Image(7, 5, 1, 1);
    f.expected.slope = 2.0 / 255;
    f.expected.intercept = -1;
    f.expected.note = "frame 2 of 3, 1-bit samples shown as 0 and 255";
    // Period 11, so no two frames hold the same bits.
    auto bit = [](int k) { return (k * 13) % 11 < 5; };
    f.layout.bytes.assign((3 * 35 + 7) / 8, 0);
    for (int k = 0; k < 3 * 35; ++k) {
        if (bit(k)) {
            f.layout.bytes[static_cast<std::size_t>(k / 8)] |= static_cast<std::uint8_t>(1u << (k % 8));
        }
    }
    for (int i = 0; i < 35; ++i) {
        f.expected.image.samples.push_back(bit(35 + i) ? 255 : 0);
    }
    return f;
}

struct KindCase {
    const char* name;
    std::function<Fixture()> make;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

const KindCase kKindCases[] = {
    {"YbrFull", [] { return YbrFull(false); }},
    {"YbrFullPlanar", [] { return YbrFull(true); }},
    {"YbrFull422OddWidth", [] { return YbrFull422(); }},
    {"Palette8BitIndicesPackedEntries", [] { return Palette(8, 8); }},
    {"Palette16BitIndices16BitEntries", [] { return Palette(16, 16); }},
    {"Rgb16BitsPlanar", [] { return Rgb16Planar(); }},
    {"OneBitSecondFrame", [] { return OneBitSecondFrame("MONOCHROME2"); }},
};

class DicomKinds : public ScratchTest, public ::testing::WithParamInterface<KindCase> {};

void ExpectFrame(const SourceImage& image, const Expected& expected)
{
    EXPECT_EQ(static_cast<int>(image.format), static_cast<int>(expected.format));
    EXPECT_EQ(image.width, expected.image.width);
    EXPECT_EQ(image.height, expected.image.height);
    EXPECT_EQ(image.pixelRepresentation, expected.pixelRepresentation);
    EXPECT_FLOAT_EQ(image.rescaleSlope, static_cast<float>(expected.slope));
    EXPECT_FLOAT_EQ(image.rescaleIntercept, static_cast<float>(expected.intercept));
    EXPECT_NE(image.description.find(expected.note), std::string::npos) << image.description;
    const std::vector<unsigned char> pixels = BottomUp(expected.image, expected.planar);
    ASSERT_EQ(image.pixels.size(), pixels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        differing += image.pixels[i] != pixels[i];
    }
    EXPECT_EQ(differing, 0u);
}

TEST_P(DicomKinds, FrameHoldsTheExpectedPixels)
{
    const Fixture f = GetParam().make();
    const std::string path = File("kind.dcm");
    ASSERT_TRUE(WriteDicom(path, f.layout));
    ExpectFrame(zyp_display::ReadImageFile(path, f.frame), f.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DicomKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Monochrome samples the 16bit class gets: 32-bit ones brought to 16 bits,
// signed 8-bit ones and 16-bit ones, perhaps moved or read with another
// representation. Real values slope x v + intercept must stay as the library
// itself reads the words, exactly while the values fit 16 bits (as they are,
// less their smallest or less that and 32768), else within half the new slope.
struct WideCase {
    const char* name;
    int bits;
    bool isSigned;
    std::int64_t low, high;
    const char* slope;
    const char* intercept;
    bool exact;
};

void PrintTo(const WideCase& c, std::ostream* os)
{
    *os << c.name;
}

// How the library's 16bit class reads a word, from its documented rule and
// apart from the host's code: signed when real values can be negative, i.e.
// for a non-zero representation when 32768 |slope| > intercept, for 0 when
// the smallest real value of any unsigned stored value is below 0.
double LibraryReading(std::uint16_t bits, const SourceImage& image)
{
    const double slope = image.rescaleSlope;
    const double intercept = image.rescaleIntercept;
    const double largest = std::ldexp(1.0, image.highBit + 1) - 1;
    const bool readSigned = image.pixelRepresentation != 0
                                ? 32768 * std::fabs(slope) > intercept
                                : (slope >= 0 ? 0.0 : std::trunc(largest * slope)) + intercept < 0;
    return readSigned ? static_cast<std::int16_t>(bits) : bits;
}

class SixteenBitClass : public ScratchTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(SixteenBitClass, RealValuesAsTheLibraryReadsThem)
{
    const WideCase& c = GetParam();
    DicomLayout layout = MakeLayout(20, 18, "MONOCHROME2", 1, c.bits);
    layout.pixelRepresentation = c.isSigned ? 1 : 0;
    layout.rescaleSlope = c.slope;
    layout.rescaleIntercept = c.intercept;
    const double slope = std::atof(c.slope);
    const double intercept = std::atof(c.intercept);
    std::vector<std::int64_t> values;
    for (int i = 0; i < 20 * 18; ++i) {
        // Both ends present, the rest spread between them.
        const std::int64_t v = i == 0 ? c.low : (i == 1 ? c.high : c.low + (c.high - c.low) / 359 * i);
        values.push_back(v);
        if (c.bits == 32) {
            layout.longs.push_back(static_cast<std::uint32_t>(v));
        } else if (c.bits == 16) {
            layout.words.push_back(static_cast<std::uint16_t>(v));
        } else {
            layout.bytes.push_back(static_cast<std::uint8_t>(v));
        }
    }
    const std::string path = File("wide.dcm");
    ASSERT_TRUE(WriteDicom(path, layout));

    const SourceImage image = zyp_display::ReadImageFile(path, 0);
    ASSERT_EQ(image.format, PixelFormat::Gray16);
    ASSERT_EQ(image.pixels.size(), values.size() * 2);
    const double atLow = slope * static_cast<double>(c.low) + intercept;
    const double atHigh = slope * static_cast<double>(c.high) + intercept;
    const double realLow = std::min(atLow, atHigh);
    const double realHigh = std::max(atLow, atHigh);
    const double magnitude = std::fabs(realLow) + std::fabs(realHigh);
    const double tolerance = c.exact ? 1e-9 * magnitude : std::fabs(image.rescaleSlope) / 2;
    // The library takes slope and intercept as float: allow their rounding,
    // of an intercept that may have moved by 32768 x slope.
    const double floatRounding = 1e-7 * (magnitude + std::fabs(intercept) + 32768 * std::fabs(slope));
    double worst = 0;
    std::vector<std::pair<double, std::size_t>> byReal;  // real value, index in the library's layout
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t at = (17 - i / 20) * 20 + i % 20;  // bottom row first
        const auto bits = static_cast<std::uint16_t>(image.pixels[2 * at] | (image.pixels[2 * at + 1] << 8));
        const double real = LibraryReading(bits, image) * image.rescaleSlope + double{image.rescaleIntercept};
        const double fileReal = slope * static_cast<double>(values[i]) + intercept;
        worst = std::max(worst, std::fabs(real - fileReal));
        byReal.emplace_back(fileReal, at);
    }
    EXPECT_LE(worst, tolerance + floatRounding) << image.description;

    // The library itself, through a window over the whole range in real
    // units: the display values follow the real values from end to end,
    // rising with the stored values (so falling with the real ones for a
    // negative slope).
    Library library(ZYP_image::CLSID_ZYP16bit);
    ASSERT_TRUE(library.windowLevel->Initialize(1, 18, 20, image.pixelRepresentation, image.highBit,
                                                image.rescaleSlope, image.rescaleIntercept));
    std::vector<unsigned char> shown(values.size());
    const double center = ((realLow + realHigh) / 2 - image.rescaleIntercept) / image.rescaleSlope;
    const double width = (realHigh - realLow) / std::fabs(image.rescaleSlope);
    ASSERT_GT(library.windowLevel->ApplyWindow(image.pixels.data(), static_cast<std::int32_t>(shown.size()),
                                               shown.data(), center, width),
              0);
    std::sort(byReal.begin(), byReal.end());
    if (slope < 0) {
        std::reverse(byReal.begin(), byReal.end());
    }
    std::size_t outOfOrder = 0;
    for (std::size_t k = 1; k < byReal.size(); ++k) {
        outOfOrder += shown[byReal[k - 1].second] > shown[byReal[k].second];
    }
    EXPECT_EQ(outOfOrder, 0u) << image.description;
    EXPECT_LE(shown[byReal.front().second], 1) << image.description;
    EXPECT_GE(shown[byReal.back().second], 250) << image.description;
}

// Slope 0.5 unless it says otherwise; the intercepts put real values below
// 0, or above 16384 (32768 x slope), where the library reads words as
// unsigned whatever the representation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SixteenBitClass,
    ::testing::Values(
        // 32-bit samples that fit 16 bits as they are.
        WideCase{"FitsUnsigned", 32, false, 3, 60000, "0.5", "0", true},
        WideCase{"FitsUnsignedNegativeIntercept", 32, false, 3, 60000, "0.5", "-100", true},
        WideCase{"FitsUnsignedNegativeSlope", 32, false, 3, 60000, "-0.5", "20000", true},
        WideCase{"FitsUnsignedNegativeSlopeAndIntercept", 32, false, 3, 60000, "-0.5", "-100", true},
        WideCase{"FitsSigned", 32, true, -30000, 30000, "0.5", "-100", true},
        WideCase{"FitsSignedLargeIntercept", 32, true, -30000, 30000, "0.5", "100000", true},
        WideCase{"FitsSignedNegativeSlope", 32, true, -30000, 30000, "-0.5", "100000", true},
        // 32-bit samples that fit 16 bits less their smallest.
        WideCase{"OffsetBySmallest", 32, false, 100000, 160000, "0.5", "-100", true},
        WideCase{"OffsetBySmallestReal0", 32, false, 100000, 160000, "0.5", "-50000", true},
        WideCase{"OffsetBySmallestLargeIntercept", 32, false, 100000, 160000, "0.5", "100000", true},
        WideCase{"NegativeOffset", 32, true, -2000000, -1950000, "0.5", "-100", true},
        WideCase{"NegativeOffsetPositiveReals", 32, true, -2000000, -1950000, "0.5", "1000000", true},
        WideCase{"NegativeOffsetNegativeSlope", 32, true, -2000000, -1950000, "-0.5", "-100", true},
        // 32-bit samples scaled to 16 bits.
        WideCase{"ScaledFullRange", 32, false, 0, 4000000000, "0.5", "-100", false},
        WideCase{"ScaledFullRangePositiveReals", 32, false, 0, 4000000000, "0.5", "100", false},
        WideCase{"ScaledSigned", 32, true, -2000000000, 2000000000, "0.5", "-100", false},
        WideCase{"ScaledSignedLargeIntercept", 32, true, -2000000000, 2000000000, "0.5", "2000000000", false},
        WideCase{"ScaledSignedNegativeSlope", 32, true, -2000000000, 2000000000, "-0.5", "-100", false},
        // The smallest real value just below 0, so little that adding
        // 32768 x slope rounds the intercept as a float to 32768 x slope.
        WideCase{"SmallestRealJustBelowZero", 32, false, 0, 60000, "1", "-0.0001", true},
        // 16-bit and signed 8-bit files: as they are where the library reads
        // them so, else moved like 32-bit ones.
        WideCase{"Unsigned16", 16, false, 3, 60000, "0.5", "0", true},
        WideCase{"Unsigned16NegativeIntercept", 16, false, 3, 60000, "0.5", "-100", true},
        WideCase{"Unsigned16NegativeSlope", 16, false, 3, 60000, "-0.5", "100", true},
        WideCase{"Signed16", 16, true, -30000, 30000, "0.5", "-100", true},
        WideCase{"Signed16LargeIntercept", 16, true, -30000, 30000, "0.5", "100000", true},
        WideCase{"Signed8LargeIntercept", 8, true, -128, 127, "0.5", "100000", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace display_test
