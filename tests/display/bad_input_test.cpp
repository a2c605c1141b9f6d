// Every way zyp-display can be handed something it must refuse: a clear
// message, the documented exit status, and no output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "dicom_writer.h"
#include "display_fixture.h"

namespace display_test {
namespace {

// One refusal to test. BadInput lets prepare build the input, runs the program, and compares what
// happens with the two expectations kept here.
struct BadCase {
    const char* name;
    // Writes the input into the folder and returns the arguments after -o FILE.
    std::function<std::vector<std::string>(const std::filesystem::path&)> prepare;
    // The rows follow one scheme: 2 for a command line error, 3 for unusable input, 4 for a
    // library that does not load, 5 for a step the library refuses, 6 for output that cannot be
    // written.
    int exitCode;
    // Looked up as a substring of the error stream, so a row may quote just the telling part of a
    // longer message.
    const char* message;
};

// The header and the number of payload bytes are independent, which lets a row contradict itself.
// For example, "P5 20 20 65535" announces 20 * 20 * 2 = 800 bytes and the row passes 799. The P2
// and P6 rows use the same helper.
std::string Pgm(const std::filesystem::path& folder, const std::string& header, std::size_t payload)
{
    const std::string path = (folder / "in.pgm").string();
    WriteBytes(path, header, std::vector<unsigned char>(payload, 0x55));
    return path;
}

// Takes the layout by value because it fills in missing samples before writing. Samples a row has
// set itself are kept, which is how the truncated cases stay truncated. Depths other than 8, 16
// and 32 get no filling.
std::string Dicom(const std::filesystem::path& folder, DicomLayout layout)
{
    const std::string path = (folder / "in.dcm").string();
    if (layout.bitsAllocated == 16 && layout.words.empty()) {
        // The cast comes first so that the whole product is computed in size_t. Three 32 x 32
        // monochrome frames give 32 * 32 * 1 * 3 = 3072 words.
        layout.words.assign(static_cast<std::size_t>(layout.rows) * layout.columns * layout.samplesPerPixel * layout.frames, 1000);
    }
    if (layout.bitsAllocated == 32 && layout.longs.empty()) {
        layout.longs.assign(static_cast<std::size_t>(layout.rows) * layout.columns * layout.samplesPerPixel * layout.frames, 1000);
    }
    if (layout.bitsAllocated == 8 && layout.bytes.empty()) {
        layout.bytes.assign(static_cast<std::size_t>(layout.rows) * layout.columns * layout.samplesPerPixel * layout.frames, 100);
    }
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed write is
    // recorded and the test goes on.
    EXPECT_TRUE(WriteDicom(path, layout));
    return path;
}

// Three samples per pixel in a small image, so that the photometric interpretation and the bit
// depth are what a row puts to the test.
DicomLayout Colour(const char* photometric, int bits)
{
    return MakeLayout(32, 32, photometric, 3, bits);
}

// The plain layout that many rows start from before they spoil one property. The frame count set
// here also decides how many samples Dicom fills in.
DicomLayout Mono16(int frames = 1)
{
    DicomLayout layout = MakeLayout(32, 32, "MONOCHROME2", 1, 16);
    layout.frames = frames;
    return layout;
}

using Folder = const std::filesystem::path&;
using Args = std::vector<std::string>;

// Each name becomes part of a test name, so it must be unique and made of letters, digits or
// underscores. The lambdas run inside the test, not when the table is built. Rows expecting status
// 2, 4 or 6 name no input file, so their outcome does not hang on one.
const BadCase kBadCases[] = {
    {"MissingFile", [](Folder f) { return Args{(f / "absent.dcm").string()}; }, 3, "cannot open"},
    // A folder is read as a series; one without images is refused.
    {"FolderWithoutImages", [](Folder f) { return Args{f.string()}; }, 3, "no image in the input (0 files: 0 series)"},
    {"EmptyFile", [](Folder f) { return Args{Pgm(f, "", 0)}; }, 3, "empty file"},
    {"NotAnImage",
     [](Folder f) {
         // The file exists and has content, so the refusal must come from not recognising the
         // format, unlike the missing and empty files above.
         WriteBytes((f / "notes.txt").string(), "just some text that is no image at all\n", {});
         return Args{(f / "notes.txt").string()};
     },
     3, "not a DICOM, binary PGM or PPM file"},
    {"PgmWidthNotANumber", [](Folder f) { return Args{Pgm(f, "P5\n10 x\n255\n", 100)}; }, 3,
     "malformed PGM header: the height is not a number"},
    {"PgmZeroWidth", [](Folder f) { return Args{Pgm(f, "P5 0 10 255\n", 100)}; }, 3,
     "malformed PGM header: the width is zero"},
    {"PgmNoMaximum", [](Folder f) { return Args{Pgm(f, "P5\n10 10\n", 0)}; }, 3,
     "malformed PGM header: the file ends before the maximum value"},
    {"PgmMaximumTooLarge", [](Folder f) { return Args{Pgm(f, "P5 10 10 70000\n", 200)}; }, 3,
     "malformed PGM header: the maximum value is larger than 65535"},
    {"PgmNoSeparatorBeforePixels", [](Folder f) { return Args{Pgm(f, "P5 10 10 255", 0)}; }, 3,
     "malformed PGM header: no whitespace after the maximum value"},
    {"PgmTruncated", [](Folder f) { return Args{Pgm(f, "P5 20 20 65535\n", 799)}; }, 3,
     "file is truncated: 800 bytes of pixel data expected, 799 found"},
    {"PlainPgm", [](Folder f) { return Args{Pgm(f, "P2 2 2 255\n1 2 3 4\n", 0)}; }, 3,
     "plain (ASCII) and bitmap PNM files are not supported"},
    {"WidePpm", [](Folder f) { return Args{Pgm(f, "P6 16 16 65535\n", 16 * 16 * 6)}; }, 3,
     "PPM with more than 8 bits per channel is not supported"},
    {"DicomJpeg2000Broken",
     [](Folder f) {
         DicomLayout layout = Mono16();
         // The flag is set but no codestream is supplied, so the failure is expected while the
         // JPEG 2000 header is read.
         layout.jpeg2000 = true;
         return Args{Dicom(f, layout)};
     },
     3, "JPEG 2000 header cannot be read: Stream too short"},
    {"DicomFrameOutOfRange", [](Folder f) { return Args{Dicom(f, Mono16(3)), "--frame", "4"}; }, 3,
     "frame 4 requested, the file has 3"},
    {"DicomPalette",
     [](Folder f) {
         DicomLayout layout = Mono16();
         // Only the photometric interpretation changes. With no descriptor set, the lookup stops
         // there; the short table case further down supplies one to get past this check.
         layout.photometric = "PALETTE COLOR";
         return Args{Dicom(f, layout)};
     },
     3, "PALETTE COLOR without a red lookup table descriptor"},
    {"DicomJpeg2000FramesNotFound",
     [](Folder f) {
         // Three frames, no offset table, four fragments of which two start a codestream.
         DicomLayout layout = Mono16(3);
         const std::vector<std::uint8_t> start{0xFF, 0x4F, 0xFF, 0x51, 1, 2, 3, 4, 5, 6, 7, 8};
         layout.codestreams = {start, start};
         // Splitting turns the two codestreams into four fragments. Three frames then match
         // neither the fragment count nor the two codestream starts, so no simple pairing can
         // locate the frames.
         layout.split = true;
         return Args{Dicom(f, layout)};
     },
     3, "cannot tell where each of the 3 frames begins in the compressed pixel data (no offset table, 4 fragments)"},
    {"DicomRgb32Bits", [](Folder f) { return Args{Dicom(f, Colour("RGB", 32))}; }, 3,
     "32 bits allocated for RGB (supported: 8 or 16)"},
    {"DicomYbr16Bits", [](Folder f) { return Args{Dicom(f, Colour("YBR_FULL", 16))}; }, 3,
     "16 bits allocated for YBR_FULL (supported: 8)"},
    {"DicomYbrRctUncompressed", [](Folder f) { return Args{Dicom(f, Colour("YBR_RCT", 8))}; }, 3,
     "YBR_RCT outside a JPEG 2000 codestream"},
    {"DicomYbrPartial", [](Folder f) { return Args{Dicom(f, Colour("YBR_PARTIAL_420", 8))}; }, 3,
     "photometric interpretation \"YBR_PARTIAL_420\" (supported: MONOCHROME1, MONOCHROME2, RGB, YBR_FULL"},
    {"DicomMonochrome24Bits",
     [](Folder f) {
         // Dicom has no filling branch for 24 bits, so no samples are supplied; the expected
         // message is about the depth, not about missing data.
         return Args{Dicom(f, MakeLayout(32, 32, "MONOCHROME2", 1, 24))};
     },
     3, "24 bits allocated for MONOCHROME2 (supported: 1, 8, 16 or 32)"},
    {"DicomPaletteTableShort",
     [](Folder f) {
         DicomLayout layout = Mono16();
         layout.photometric = "PALETTE COLOR";
         // Announces 256 entries, while the tables below hold 10 words each.
         layout.paletteDescriptor = {256, 0, 16};
         for (auto& table : layout.paletteData) {
             table.assign(10, 0);
         }
         return Args{Dicom(f, layout)};
     },
     3, "red palette lookup table has 10 words for 256 entries"},
    {"DicomFloatPixels",
     [](Folder f) {
         DicomLayout layout = MakeLayout(32, 32, "MONOCHROME2", 1, 32);
         // Integer monochrome with 32 bits is supported, so this flag alone is what makes the file
         // unacceptable.
         layout.floatPixels = true;
         return Args{Dicom(f, layout)};
     },
     3, "unsupported DICOM: floating point pixel data"},
    {"DicomOneBitTruncated",
     [](Folder f) {
         DicomLayout layout = MakeLayout(32, 32, "MONOCHROME2", 1, 1);
         // At one bit per pixel, 32 x 32 pixels need 1024 / 8 = 128 bytes. They are set here
         // because Dicom does not fill one-bit samples.
         layout.bytes.assign(100, 0x5A);
         return Args{Dicom(f, layout)};
     },
     3, "pixel data is truncated: 128 bytes expected for 1 frame, 100 found"},
    // What one file may make the readers allocate and decode: each limit
    // refuses before the memory is taken.
    {"DicomFrameCount2To31",
     [](Folder f) {
         DicomLayout layout = Mono16();
         // One more than the largest accepted count. The text changes what the file announces
         // while layout.frames stays 1, so Dicom fills only 32 * 32 = 1024 words.
         layout.framesText = "2147483648";
         return Args{Dicom(f, layout)};
     },
     3, "refused, over the limit on number of frames: 2147483648 frames, at most 2147483647"},
    {"DicomFrameOverSampleLimit",
     [](Folder f) {
         // 65535 x 65535 RGB in one small RLE fragment.
         DicomLayout layout = MakeLayout(65535, 65535, "RGB", 3, 8);
         // The limit has to act on the announced size, 65535 * 65535 * 3 = 12884508675 samples,
         // because the fragment itself is only 64 bytes.
         layout.codestreams = {std::vector<std::uint8_t>(64, 0)};
         layout.rleFragments = true;
         // Being non-empty also keeps Dicom from filling in nearly 12 GiB of samples.
         layout.bytes = layout.codestreams[0];  // not written: stands in for the unencoded samples
         return Args{Dicom(f, layout)};
     },
     3, "refused, over the limit on samples in one frame: 12884508675 samples, at most 536870912"},
    {"DicomRleFramesOverDecodedLimit",
     [](Folder f) {
         // 2^31 - 1 frames of 4096 x 4096 16-bit samples, announced by one small fragment.
         DicomLayout layout = MakeLayout(4096, 4096, "MONOCHROME2", 1, 16);
         // The largest count that passes the frame limit, so the next limit must catch it. One
         // frame takes 4096 * 4096 * 2 = 33554432 bytes, and the product with the count needs
         // 64-bit arithmetic.
         layout.framesText = "2147483647";
         layout.codestreams = {std::vector<std::uint8_t>(64, 0)};
         layout.rleFragments = true;
         layout.bytes = layout.codestreams[0];  // not written: stands in for the unencoded samples
         return Args{Dicom(f, layout)};
     },
     3, "refused, over the limit on decoded pixel data: 72057594004373504 bytes, at most 2147483648"},
    {"DicomRleBomb",
     [](Folder f) {
         // Nine frames of 16384 x 16384 bytes: 2.25 GiB from a fragment of 64 bytes.
         DicomLayout layout = MakeLayout(16384, 16384, "MONOCHROME2", 1, 8);
         // The smallest count that goes over. One frame is 268435456 bytes, so eight make exactly
         // the permitted 2147483648 and the ninth exceeds it. A single frame stays below the limit
         // on samples.
         layout.framesText = "9";
         layout.codestreams = {std::vector<std::uint8_t>(64, 0)};
         layout.rleFragments = true;
         layout.bytes = layout.codestreams[0];  // not written: stands in for the unencoded samples
         return Args{Dicom(f, layout)};
     },
     3, "refused, over the limit on decoded pixel data: 2415919104 bytes, at most 2147483648"},
    {"DicomFragmentFlood",
     [](Folder f) {
         // 2^22 empty fragments spliced in before the sequence delimiter, the file's last 8 bytes.
         DicomLayout layout = MakeLayout(16, 16, "MONOCHROME2", 1, 8);
         layout.codestreams = {std::vector<std::uint8_t>(64, 0)};
         layout.rleFragments = true;
         layout.bytes = layout.codestreams[0];
         // A small file is written first and then altered on disk, since the flood is added to
         // finished bytes.
         const std::string path = Dicom(f, layout);
         std::ifstream in(path, std::ios::binary);
         // The extra parentheses keep this from being parsed as a function declaration.
         std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         // Closed before the same path is opened again for writing.
         in.close();
         const unsigned char item[8] = {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0};
         std::vector<unsigned char> flood;
         // Adds 4194304 items, exactly the limit; the fragment already in the file takes the count
         // over it. At 8 bytes each, the flood is 32 MiB.
         for (int i = 0; i < (1 << 22); ++i) {
             flood.insert(flood.end(), item, item + 8);
         }
         // The items must land before the delimiter, or they would lie outside the pixel data
         // sequence and not count as its fragments.
         file.insert(file.end() - 8, flood.begin(), flood.end());
         // The temporary stream is destroyed at the end of this statement, which flushes and
         // closes the file before the program reads it.
         std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                     static_cast<std::streamsize>(file.size()));
         return Args{path};
     },
     3, "refused, over the limit on items and fragments: more than 4194304 items, at most 4194304"},
    {"DicomDeflateBomb",
     [](Folder f) {
         const std::string path = (f / "bomb.dcm").string();
         // The unsigned type is needed because 2 << 30 is 2147483648, too large for a 32-bit int.
         // The extra 4096 bytes take the data set past the limit.
         EXPECT_TRUE(WriteDeflateBomb(path, (std::uint32_t{2} << 30) + 4096));
         return Args{path};
     },
     3, "refused, over the limit on inflated data set: more than 2147483648 bytes, at most 2147483648"},
    {"SmallImageWithZoomGiven", [](Folder f) { return Args{Pgm(f, "P5 10 6 255\n", 60), "--zoom", "1"}; }, 5,
     "the library refused the zoom: the visible image would be smaller than 16 x 16 pixels"},
    {"DicomPixelDataShort",
     [](Folder f) {
         DicomLayout layout = Mono16();
         // Half of the 32 * 32 words needed. Dicom leaves them alone because the vector is not
         // empty.
         layout.words.assign(32 * 16, 7);
         return Args{Dicom(f, layout)};
     },
     3, "pixel data is truncated"},
    {"ZoomTooSmall", [](Folder f) { return Args{Pgm(f, "P5 64 64 255\n", 64 * 64), "--zoom", "0.1"}; }, 5,
     "the library refused the zoom: the visible image would be smaller than 16 x 16 pixels"},
    {"BicubicTooSmall", [](Folder f) { return Args{Pgm(f, "P5 64 64 255\n", 64 * 64), "--bicubic", "0.1"}; }, 5,
     "the library refused the bicubic zoom: Destination buffer too small"},
    {"DisplayTooNarrow",
     [](Folder f) { return Args{Pgm(f, "P5 64 64 255\n", 64 * 64), "--display", "15x200"}; }, 5,
     "the library refused the zoom"},
    {"LensTooSmall",
     [](Folder f) { return Args{Pgm(f, "P5 64 64 255\n", 64 * 64), "--lens", "0,0,8,8"}; }, 5,
     "the library refused the magnifier"},
    {"WindowTooSmallImage", [](Folder f) { return Args{Pgm(f, "P5 1 40 1000\n", 80)}; }, 5,
     "the library refused the window level"},
    {"LibraryMissing",
     [](Folder f) { return Args{"--library", (f / "absent.so").string()}; }, 4, "cannot load the library"},
    {"LibraryWithoutEntryPoints",
     [](Folder f) {
         // An existing file with no content, expected to end in the same message as the absent
         // library above.
         WriteBytes((f / "fake.so").string(), "", {});
         return Args{"--library", (f / "fake.so").string()};
     },
     4, "cannot load the library"},
    {"OutputFolderMissing",
     [](Folder f) { return Args{"-o", (f / "missing" / "out.png").string()}; }, 6, "cannot write PNG"},
    {"RotateOtherAngle", [](Folder) { return Args{"--rotate", "45"}; }, 2, "--rotate takes 90 or 270"},
    {"ZoomNotANumber", [](Folder) { return Args{"--zoom", "big"}; }, 2, "--zoom: \"big\" is not a number"},
    {"ZoomNegative", [](Folder) { return Args{"--zoom", "-2"}; }, 2, "the factor must be above 0"},
    {"WindowOneValue", [](Folder) { return Args{"--window", "40"}; }, 2, "--window wants CENTER,WIDTH"},
    {"TwoWindows", [](Folder) { return Args{"--window", "1,2", "--auto-window"}; }, 2,
     "give only one of --window and --auto-window"},
    {"DisplayMalformed", [](Folder) { return Args{"--display", "100"}; }, 2, "--display wants WIDTHxHEIGHT"},
    {"LensEmpty", [](Folder) { return Args{"--lens", "10,10,10,20"}; }, 2, "X1 must be above X0"},
    {"SheetWithZoom", [](Folder) { return Args{"--sheet", "--zoom", "2"}; }, 2, "it does not take --zoom"},
    {"SheetWithOverlays", [](Folder) { return Args{"--sheet", "--overlays"}; }, 2, "it does not take --overlays"},
    {"RulerThreeValues", [](Folder) { return Args{"--ruler", "1,2,3"}; }, 2, "--ruler wants X0,Y0,X1,Y1"},
    {"RulerNotANumber", [](Folder) { return Args{"--ruler", "1,2,x,4"}; }, 2, "--ruler: \"x\" is not a number"},
    {"RulerFarOff", [](Folder) { return Args{"--ruler", "0,0,1e9,4"}; }, 2, "within 1000000 pixels"},
    {"UnknownOption", [](Folder) { return Args{"--sharpen"}; }, 2, "unknown option --sharpen"},
    {"FrameWithoutDicom", [](Folder) { return Args{"--frame", "2"}; }, 2, "--frame needs a DICOM input file"},
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// BadCase. Without it, a parameter would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds no state of its own; the folder and the arguments are made afresh in the test body.
class BadInput : public ::testing::TestWithParam<BadCase> {};

// Uses non-fatal checks throughout, so one run reports each mismatch and still reaches the
// clean-up at the end.
TEST_P(BadInput, ExplainsFailsAndWritesNothing)
{
    const BadCase& c = GetParam();
    const std::filesystem::path folder = ScratchFolder();
    const std::string output = (folder / "out.png").string();
    // Placed first so that a row can give its own -o later, as OutputFolderMissing does; its
    // expected status relies on the later value being used.
    Args arguments{"-o", output};
    // Must come before the run, because this call creates the files that the returned arguments
    // refer to.
    Args rest = c.prepare(folder);
    // The real library is supplied unless the row names one itself, so the two library cases run
    // with theirs alone.
    if (std::find(rest.begin(), rest.end(), "--library") == rest.end()) {
        arguments.insert(arguments.end(), {"--library", ZYP_LIBRARY_FILE});
    }
    arguments.insert(arguments.end(), rest.begin(), rest.end());

    const RunResult run = RunDisplay(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Failures belong on the error stream; standard output must stay empty.
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(output));
    std::size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Searches for .png anywhere in the name, so a temporary such as out.png.tmp would count
        // too. The inputs written by the rows have other extensions and do not match. Each hit
        // adds one.
        leftovers += entry.path().filename().string().find(".png") != std::string::npos;
    }
    EXPECT_EQ(leftovers, 0u) << "a partial output file was left behind";
    std::filesystem::remove_all(folder);
}

// The generator names each instance after its row, so a failure reads as MissingFile rather than
// as an index.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A library is given so that the absent output file is the only thing to complain about.
TEST(DisplayUsage, NoOutputFileIsAUsageError)
{
    const RunResult run = RunDisplay({"--library", ZYP_LIBRARY_FILE});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no output file: give -o FILE.png"), std::string::npos) << run.err;
}

// Needs neither an output file nor a library.
TEST(DisplayUsage, VersionIsThePackages)
{
    const RunResult run = RunDisplay({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // ZYP_VERSION must be a string literal, since it is joined to its neighbours at compile time.
    // The whole output is compared, final newline included.
    EXPECT_EQ(run.out, "zyp-display " ZYP_VERSION "\n");
}

// The help text is expected on standard output with status 0, unlike the usage errors, which go to
// the error stream with status 2.
TEST(DisplayUsage, HelpListsEveryOption)
{
    const RunResult run = RunDisplay({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Each entry is matched as literal text, placeholder included, so rewording a placeholder in
    // the help fails here. A new option is covered only once it is added to this list.
    for (const char* option : {"--window C,W", "--auto-window", "--zoom F", "--bicubic F", "--display WxH",
                               "--rotate 90|270", "--flip v|h|vh", "--pan X,Y", "--lens X0,Y0,X1,Y1",
                               "--lens-factor F", "--frame N", "--sheet", "--library PATH", "-o, --output FILE",
                               "--version", "--invert", "--overlays", "--ruler X0,Y0,X1,Y1"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace display_test
