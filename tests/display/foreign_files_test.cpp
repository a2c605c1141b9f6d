// DICOM files written by other software: the readers must give the pixels
// another decoder gives for them. Some files are made here at test time by
// OpenJPEG's, DCMTK's and GDCM's programs; others come with python3-pydicom.
// A test whose program or file is not installed says so and skips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "dicom_writer.h"
#include "display_fixture.h"
#include "reading/image_file.h"

namespace display_test {
namespace {

using zyp_display::PixelFormat;
using zyp_display::SourceImage;

class ForeignFiles : public ScratchTest {
protected:
    // Runs a program the build found; false (and the test skipped) when it did not.
    bool Run(const char* program, const std::vector<std::string>& arguments)
    {
        if (program[0] == '\0') {
            return false;
        }
        const RunResult run = RunProgram(program, arguments);
        EXPECT_EQ(run.exitCode, 0) << program << ": " << run.err;
        return run.exitCode == 0;
    }
};

std::vector<std::uint8_t> Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Same class, size, sample description and pixels.
void ExpectSameImage(const SourceImage& actual, const SourceImage& expected)
{
    EXPECT_EQ(static_cast<int>(actual.format), static_cast<int>(expected.format));
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.pixelRepresentation, expected.pixelRepresentation);
    EXPECT_FLOAT_EQ(actual.rescaleSlope, expected.rescaleSlope);
    EXPECT_FLOAT_EQ(actual.rescaleIntercept, expected.rescaleIntercept);
    ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        differing += actual.pixels[i] != expected.pixels[i];
    }
    EXPECT_EQ(differing, 0u) << actual.description;
}

// Pixels of a picture the same but for at most `tolerance` per byte.
void ExpectClosePixels(const SourceImage& actual, const SourceImage& expected, int tolerance)
{
    ASSERT_EQ(actual.pixels.size(), expected.pixels.size()) << actual.description;
    int worst = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        worst = std::max(worst, std::abs(actual.pixels[i] - expected.pixels[i]));
    }
    EXPECT_LE(worst, tolerance) << actual.description;
}

// ---------------------------------------------------------------------------
// JPEG 2000 codestreams written by opj_compress, wrapped here by DCMTK.

struct Jpeg2000Case {
    const char* name;
    int channels;
    int maxValue;              // of the PGM or PPM written; 0: signed 12-bit raw samples
    std::vector<std::string> options;  // for opj_compress
    const char* photometric;
    bool lossy;                // expected pixels from opj_decompress, not the original
    int frames;
    bool split;
    PixelFormat format;
};

void PrintTo(const Jpeg2000Case& c, std::ostream* os)
{
    *os << c.name;
}

class Jpeg2000 : public ForeignFiles, public ::testing::WithParamInterface<Jpeg2000Case> {};

TEST_P(Jpeg2000, DecodesAsOpenJpegsOwnProgramsDo)
{
    const Jpeg2000Case& c = GetParam();
    if (ZYP_TOOL_opj_compress[0] == '\0' || ZYP_TOOL_opj_decompress[0] == '\0') {
        GTEST_SKIP() << "opj_compress and opj_decompress (Debian: libopenjp2-tools) are not installed";
    }
    const std::int32_t width = 20;
    const std::int32_t height = 18;
    DicomLayout layout;
    layout.columns = width;
    layout.rows = height;
    layout.photometric = c.photometric;
    layout.samplesPerPixel = c.channels;
    layout.bitsAllocated = c.maxValue > 255 || c.maxValue == 0 ? 16 : 8;
    layout.bitsStored = c.maxValue == 0 ? 12 : (c.maxValue == 4095 ? 12 : layout.bitsAllocated);
    layout.highBit = layout.bitsStored - 1;
    layout.pixelRepresentation = c.maxValue == 0 ? 1 : 0;
    layout.frames = c.frames;
    layout.lossy = c.lossy;
    layout.split = c.split;

    std::vector<SourceImage> expected;
    for (int f = 0; f < c.frames; ++f) {
        const std::string base = File("frame" + std::to_string(f));
        const bool wide = c.maxValue == 0 || c.maxValue == 4095;
        // The file's samples, and what the reader must make of them: 16-bit
        // samples little-endian, 257 v in 16 bits per channel shown as v.
        std::vector<unsigned char> payload;
        TestImage shown{width, height, c.channels, wide ? 2 : 1, {}};
        for (std::int32_t i = 0; i < width * height * c.channels; ++i) {
            const int v = (i * 37 + f * 1001 + (i / (width * c.channels)) * 11) % 4096;
            if (c.maxValue == 0) {
                const auto word = static_cast<std::uint16_t>(v - 2048);
                payload.insert(payload.end(), {static_cast<unsigned char>(word & 0xFF), static_cast<unsigned char>(word >> 8)});
                shown.samples.insert(shown.samples.end(), payload.end() - 2, payload.end());
            } else if (c.maxValue == 4095) {
                payload.insert(payload.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v & 0xFF)});
                shown.samples.insert(shown.samples.end(), {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)});
            } else if (c.maxValue == 65535) {
                payload.insert(payload.end(), 2, static_cast<unsigned char>(v % 256));
                shown.samples.push_back(static_cast<unsigned char>(v % 256));
            } else {
                payload.push_back(static_cast<unsigned char>(v % 256));
                shown.samples.push_back(static_cast<unsigned char>(v % 256));
            }
        }
        std::string input;
        std::vector<std::string> arguments;
        if (c.maxValue == 0) {
            input = base + ".rawl";
            WriteBytes(input, "", payload);
            arguments = {"-F", std::to_string(width) + "," + std::to_string(height) + ",1,12,s"};
        } else {
            input = base + (c.channels == 3 ? ".ppm" : ".pgm");
            WriteBytes(input, std::string(c.channels == 3 ? "P6" : "P5") + "\n20 18\n" + std::to_string(c.maxValue) + "\n",
                       payload);
        }
        // Three resolution levels: the default six need a larger image.
        arguments.insert(arguments.end(), {"-i", input, "-o", base + ".j2k", "-n", "3"});
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ASSERT_TRUE(Run(ZYP_TOOL_opj_compress, arguments));
        layout.codestreams.push_back(Slurp(base + ".j2k"));

        SourceImage image;
        if (c.lossy) {
            const std::string decoded = base + "-decoded" + input.substr(input.size() - 4);
            ASSERT_TRUE(Run(ZYP_TOOL_opj_decompress, {"-i", base + ".j2k", "-o", decoded}));
            image = zyp_display::ReadImageFile(decoded, 0);
        } else {
            image.pixels = BottomUp(shown);
        }
        image.format = c.format;
        image.width = width;
        image.height = height;
        image.pixelRepresentation = c.maxValue == 0 ? 1 : 0;
        expected.push_back(image);
    }
    ASSERT_TRUE(WriteDicom(File("j2k.dcm"), layout));

    const zyp_display::ImageFile file(File("j2k.dcm"));
    ASSERT_EQ(file.FrameCount(), c.frames);
    for (int f = 0; f < c.frames; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        ExpectSameImage(file.Frame(f + 1), expected[static_cast<std::size_t>(f)]);
    }
}

const Jpeg2000Case kJpeg2000Cases[] = {
    {"Gray8Lossless", 1, 255, {}, "MONOCHROME2", false, 1, false, PixelFormat::Gray8},
    {"Gray12Lossless", 1, 4095, {}, "MONOCHROME2", false, 1, false, PixelFormat::Gray16},
    {"Signed12Lossless", 1, 0, {}, "MONOCHROME2", false, 1, false, PixelFormat::Gray16},
    {"Gray12Lossy", 1, 4095, {"-I", "-r", "20"}, "MONOCHROME2", true, 1, false, PixelFormat::Gray16},
    {"RgbReversibleTransform", 3, 255, {"-mct", "1"}, "YBR_RCT", false, 1, false, PixelFormat::Rgb24},
    {"RgbIrreversibleTransform", 3, 255, {"-I", "-mct", "1", "-r", "10"}, "YBR_ICT", true, 1, false, PixelFormat::Rgb24},
    {"RgbNoTransform", 3, 255, {"-mct", "0"}, "RGB", false, 1, false, PixelFormat::Rgb24},
    {"Rgb16Bits", 3, 65535, {"-mct", "1"}, "YBR_RCT", false, 1, false, PixelFormat::Rgb24},
    {"TwoFramesOneFragmentEach", 1, 255, {}, "MONOCHROME2", false, 2, false, PixelFormat::Gray8},
    {"TwoFramesInSplitFragments", 3, 255, {"-mct", "1"}, "YBR_RCT", false, 2, true, PixelFormat::Rgb24},
};

INSTANTIATE_TEST_SUITE_P(Cases, Jpeg2000, ::testing::ValuesIn(kJpeg2000Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Files of python3-pydicom's test set, written by many programs, and files
// DCMTK's and GDCM's programs write here, each against another decoder.

enum class Compare {
    SameImage,    // the reference, a DICOM file, reads the same
    SamePixels,   // the reference, a PPM or PGM, holds the same bytes
    WithinOne,    // as SamePixels, each byte within 1 (another YCbCr rounding)
    SameSetBits,  // a 1-bit image: the reference's non-zero pixels are ours
};

struct ForeignCase {
    const char* name;
    const char* file;  // of the pydicom set
    int frame;
    // Makes the reference (and, for some, the file under test) with another
    // program; arguments are the pydicom file, the file under test to use,
    // the reference to write. False when a program is missing.
    std::function<bool(ForeignFiles*, const std::string&, std::string*, const std::string&)> reference;
    Compare compare;
    const char* note;  // part of the description
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForeignFile : public ForeignFiles, public ::testing::WithParamInterface<ForeignCase> {
public:
    bool RunTool(const char* program, const std::vector<std::string>& arguments) { return Run(program, arguments); }
};

using Maker = std::function<bool(ForeignFiles*, const std::string&, std::string*, const std::string&)>;

// The reference by one program: program options... input reference.
Maker By(const char* program, std::vector<std::string> options)
{
    return [program, options](ForeignFiles* test, const std::string& input, std::string*, const std::string& out) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {input, out});
        return static_cast<ForeignFile*>(test)->RunTool(program, arguments);
    };
}

// The file under test written by one program from the pydicom file, the
// reference by another from the pydicom file or from the file written.
Maker Written(const char* program, std::vector<std::string> options, Maker reference, bool fromWritten)
{
    return [=](ForeignFiles* test, const std::string& input, std::string* file, const std::string& out) {
        const std::string written = out + ".written.dcm";
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {input, written});
        if (!static_cast<ForeignFile*>(test)->RunTool(program, arguments)) {
            return false;
        }
        *file = written;
        return reference(test, fromWritten ? written : input, nullptr, out);
    };
}

// Another file of the set, read by us too.
Maker Sibling(const char* name)
{
    return [name](ForeignFiles*, const std::string&, std::string*, const std::string& out) {
        std::filesystem::copy_file(std::string(ZYP_PYDICOM_FILES) + "/" + name, out);
        return true;
    };
}

const ForeignCase kForeignCases[] = {
    // JPEG 2000 as GDCM decodes it to native pixels.
    {"Jpeg2000LossySigned16", "693_J2KI.dcm", 1, By(ZYP_TOOL_gdcmconv, {"--raw"}), Compare::SameImage, "JPEG 2000"},
    {"Jpeg2000LossyGdcm", "JPEG2000.dcm", 1, By(ZYP_TOOL_gdcmconv, {"--raw"}), Compare::SameImage, "JPEG 2000"},
    {"Jpeg2000Lossless", "MR_small_jp2klossless.dcm", 1, By(ZYP_TOOL_gdcmconv, {"--raw"}), Compare::SameImage,
     "JPEG 2000 (Lossless only)"},
    {"Jpeg2000SignMismatch", "J2K_pixelrep_mismatch.dcm", 1, By(ZYP_TOOL_gdcmconv, {"--raw"}), Compare::SameImage,
     "13-bit signed"},
    {"Jpeg2000YbrRct", "GDCMJ2K_TextGBR.dcm", 1, By(ZYP_TOOL_gdcmconv, {"--raw"}), Compare::SameImage,
     "YBR_RCT component transform undone"},
    {"Jpeg2000Rgb", "SC_rgb_gdcm_KY.dcm", 1, By(ZYP_TOOL_gdcmconv, {"--raw"}), Compare::SameImage, "RGB"},
    // JPEG 2000 written by GDCM: lossless against the original, lossy against GDCM's decoding.
    {"GdcmJpeg2000LosslessRgb", "SC_rgb_jpeg_dcmd.dcm", 1,
     Written(ZYP_TOOL_gdcmconv, {"--j2k"}, Sibling("SC_rgb_jpeg_dcmd.dcm"), false), Compare::SameImage, "JPEG 2000"},
    {"GdcmJpeg2000LosslessSigned", "MR_small.dcm", 1,
     Written(ZYP_TOOL_gdcmconv, {"--j2k"}, Sibling("MR_small.dcm"), false), Compare::SameImage, "JPEG 2000"},
    {"GdcmJpeg2000Lossy", "SC_rgb_jpeg_dcmd.dcm", 1,
     Written(ZYP_TOOL_gdcmconv, {"--j2k", "--lossy", "-q", "30"}, By(ZYP_TOOL_gdcmconv, {"--raw"}), true),
     Compare::SameImage, "JPEG 2000 (Lossless or Lossy)"},
    // YBR_FULL left unconverted by DCMTK's JPEG decoder, against its converting libjpeg.
    {"YbrFullFromDcmtk", "SC_rgb_dcmtk_+eb+cy+n1.dcm", 1,
     Written(ZYP_TOOL_dcmdjpeg, {"+cn"}, By(ZYP_TOOL_dcmdjpeg, {}), false), Compare::SameImage,
     "YBR_FULL converted to RGB"},
    {"YbrFullFrom422Jpeg", "SC_rgb_dcmtk_+eb+cy+np.dcm", 1,
     Written(ZYP_TOOL_dcmdjpeg, {"+cn"}, By(ZYP_TOOL_dcmdjpeg, {}), false), Compare::SameImage,
     "YBR_FULL converted to RGB"},
    // Uncompressed YBR_FULL_422 against DCMTK's renderer, which rounds its own way.
    {"YbrFull422", "SC_ybr_full_422_uncompressed.dcm", 1, By(ZYP_TOOL_dcm2pnm, {"+op"}), Compare::WithinOne,
     "YBR_FULL_422 chrominance repeated"},
    // Palette colour written by DCMTK's quantizer, with 8- and 16-bit entries.
    {"PaletteFromDcmquant", "SC_rgb_jpeg_dcmd.dcm", 1,
     Written(ZYP_TOOL_dcmquant, {}, By(ZYP_TOOL_dcm2pnm, {"+op"}), true), Compare::SamePixels,
     "palette colour looked up"},
    {"Palette16BitEntriesFromDcmquant", "SC_rgb_jpeg_dcmd.dcm", 1,
     Written(ZYP_TOOL_dcmquant, {"+pe"}, By(ZYP_TOOL_dcm2pnm, {"+op"}), true), Compare::SamePixels,
     "16-bit entries brought to 8 bits"},
    // 16-bit RGB, RLE compressed, one frame and the second of two.
    {"Rgb16Bits", "SC_rgb_rle_16bit.dcm", 1, By(ZYP_TOOL_dcm2pnm, {"+op"}), Compare::SamePixels,
     "16 bits per channel brought to 8"},
    {"Rgb16BitsSecondFrame", "SC_rgb_rle_16bit_2frame.dcm", 2, By(ZYP_TOOL_dcm2pnm, {"+op", "+F", "2"}),
     Compare::SamePixels, "frame 2 of 2"},
    // 1-bit: DCMTK's renderer shows set bits as 128.
    {"OneBit", "liver_1frame.dcm", 1, By(ZYP_TOOL_dcm2pnm, {"+op"}), Compare::SameSetBits, "1-bit"},
    {"OneBitBigEndian", "liver_expb_1frame.dcm", 1, Sibling("liver_1frame.dcm"), Compare::SameImage, "1-bit"},
    // 32-bit dose grids: big endian as little endian, a frame of many as the file of one.
    {"ThirtyTwoBitBigEndian", "rtdose_expb_1frame.dcm", 1, Sibling("rtdose_1frame.dcm"), Compare::SameImage,
     "Dose Grid Scaling as rescale slope"},
    {"ThirtyTwoBitFirstOfFifteen", "rtdose.dcm", 1, Sibling("rtdose_1frame.dcm"), Compare::SameImage,
     "frame 1 of 15"},
};

TEST_P(ForeignFile, ReadsAsAnotherDecoderDoes)
{
    const ForeignCase& c = GetParam();
    if (std::string(ZYP_PYDICOM_FILES).empty()) {
        GTEST_SKIP() << "the DICOM test files of python3-pydicom are not installed";
    }
    const std::string input = std::string(ZYP_PYDICOM_FILES) + "/" + c.file;
    std::string file = input;
    const bool pnm = c.compare != Compare::SameImage;
    const std::string reference = File(pnm ? "reference.pnm" : "reference.dcm");
    if (!c.reference(this, input, &file, reference)) {
        GTEST_SKIP() << "a program to write the reference (dcmtk, libgdcm-tools) is not installed";
    }
    const SourceImage image = zyp_display::ReadImageFile(file, c.frame);
    EXPECT_NE(image.description.find(c.note), std::string::npos) << image.description;
    const SourceImage expected = zyp_display::ReadImageFile(reference, 0);
    switch (c.compare) {
    case Compare::SameImage: ExpectSameImage(image, expected); break;
    case Compare::SamePixels: ExpectClosePixels(image, expected, 0); break;
    case Compare::WithinOne: ExpectClosePixels(image, expected, 1); break;
    case Compare::SameSetBits: {
        ASSERT_EQ(image.pixels.size(), expected.pixels.size());
        std::size_t differing = 0;
        std::size_t set = 0;
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            differing += (image.pixels[i] == 255) != (expected.pixels[i] != 0) || (image.pixels[i] % 255) != 0;
            set += image.pixels[i] != 0;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(set, 0u);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignFile, ::testing::ValuesIn(kForeignCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What still cannot be shown is refused by name, with no output.
struct RefusedCase {
    const char* name;
    const char* file;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedFile : public ForeignFiles, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, SaysWhatIsMissing)
{
    const RefusedCase& c = GetParam();
    if (std::string(ZYP_PYDICOM_FILES).empty()) {
        GTEST_SKIP() << "the DICOM test files of python3-pydicom are not installed";
    }
    const RunResult run = RunDisplay({"--library", ZYP_LIBRARY_FILE, "-o", File("out.png"),
                                      std::string(ZYP_PYDICOM_FILES) + "/" + c.file});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(File("out.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFile,
    ::testing::Values(RefusedCase{"TreatmentPlan", "rtplan.dcm", "unsupported DICOM: no pixel data (not an image)"},
                      RefusedCase{"Rgb32Bits", "SC_rgb_rle_32bit.dcm", "32 bits allocated for RGB (supported: 8 or 16)"},
                      RefusedCase{"Jpeg2000FragmentCutByADelimiter", "JPEG2000-embedded-sequence-delimiter.dcm",
                                  "JPEG 2000 header cannot be read"},
                      RefusedCase{"Truncated", "MR_truncated.dcm", "not a DICOM, binary PGM or PPM file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace display_test
