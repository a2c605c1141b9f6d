// The header read the series list, slice order and overlays rely on, and the
// one function that makes file text fit to show.
#include <gtest/gtest.h>

#include <string>

#include "dicom_writer.h"
#include "display_fixture.h"
#include "reading/dicom_attributes.h"
#include "reading/image_file.h"
#include "tool_error.h"

namespace display_test {
namespace {

using zyp_display::DicomAttributes;

TEST(SafeDisplayText, ReplacesCutsAndTrims)
{
    struct Case {
        std::string raw;
        std::size_t max;
        std::string shown;
    };
    const Case cases[] = {
        {"DOE^JANE", 64, "DOE^JANE"},
        {"HEAD  ", 64, "HEAD"},
        {std::string("A\x1b[2JB\nC\x7f", 9), 64, "A?[2JB?C?"},
        {"Caf\xc3\xa9", 64, "Caf??"},
        {"ABCDEFGHIJ", 8, "ABCDE..."},
        {"ABCDEFGH", 8, "ABCDEFGH"},
        {"ABCDEFGHIJ", 2, ".."},
        {std::string("X\0Y", 3), 64, "X?Y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zyp_display::SafeDisplayText(c.raw, c.max), c.shown) << c.raw;
    }
}

TEST(FileFrameRate, FirstUsableOfTheThree)
{
    DicomAttributes a;
    EXPECT_FALSE(zyp_display::FileFrameRate(a));
    a.frameTime = 40.0;
    EXPECT_DOUBLE_EQ(*zyp_display::FileFrameRate(a), 25.0);
    a.cineRate = 15.0;
    EXPECT_DOUBLE_EQ(*zyp_display::FileFrameRate(a), 15.0);
    a.recommendedDisplayFrameRate = 0.0;  // broken: the next one counts
    EXPECT_DOUBLE_EQ(*zyp_display::FileFrameRate(a), 15.0);
    a.recommendedDisplayFrameRate = 30.0;
    EXPECT_DOUBLE_EQ(*zyp_display::FileFrameRate(a), 30.0);
}

TEST(RealValueUnit, CtIsHounsfieldUnlessTypeSaysOtherwise)
{
    EXPECT_EQ(zyp_display::RealValueUnit("CT", ""), "HU");
    EXPECT_EQ(zyp_display::RealValueUnit("CT", "US"), "");
    EXPECT_EQ(zyp_display::RealValueUnit("PT", "BQML"), "BQML");
    EXPECT_EQ(zyp_display::RealValueUnit("MR", ""), "");
}

TEST(SizeProblem, HeadersThatWouldMakeHugeBuffersAreRefused)
{
    struct Case {
        const char* what;
        std::int32_t rows, columns, bits, frames;
        bool encapsulated;
        std::uint32_t fragments;
        const char* problem;  // a part of the message; empty: accepted
    };
    const Case cases[] = {
        {"a CT slice", 512, 512, 16, 1, false, 0, ""},
        {"a frame beyond 1 GiB", 65535, 65535, 16, 1, false, 0, "over the limit on samples in one frame"},
        {"frames beyond 2 GiB together", 4096, 4096, 16, 200, false, 0, "over the limit on decoded pixel data"},
        {"more frames than compressed fragments", 16, 16, 8, 1000000, true, 3, "1000000 frames but 3 compressed"},
        {"a fragment a frame", 16, 16, 8, 3, true, 3, ""},
        {"no size: left to the reader", 0, 16, 8, 1, false, 0, ""},
    };
    for (const Case& c : cases) {
        DicomAttributes a;
        a.rows = c.rows;
        a.columns = c.columns;
        a.bitsAllocated = c.bits;
        a.numberOfFrames = c.frames;
        a.encapsulated = c.encapsulated;
        a.fragments = c.fragments;
        const std::string problem = zyp_display::SizeProblem(a);
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(problem, "") << c.what;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
        }
    }
}

class DicomAttributesTest : public ScratchTest {};

TEST_F(DicomAttributesTest, ReadsTheHeaderAndHandsItWithEveryFrame)
{
    DicomLayout layout = MakeLayout(4, 3, "MONOCHROME2", 1, 16);
    layout.frames = 2;
    layout.words.assign(4 * 3 * 2, 100);
    layout.rescaleSlope = "2";
    layout.rescaleIntercept = "-1024";
    layout.attributes = {
        {0x00100010, "DOE^JANE"},
        {0x00100020, "ID\x07" "42"},
        {0x00100030, "19700101"},
        {0x00100040, "F"},
        {0x00080020, "20260102"},
        {0x00081030, std::string(1000, 'S')},
        {0x00080080, "GENERAL HOSPITAL"},
        {0x00080060, "CT"},
        {0x0020000E, "1.2.3.4"},
        {0x00200011, "7"},
        {0x0008103E, "AXIAL 5MM"},
        {0x00200013, "12"},
        {0x00200032, "-100.5\\-80\\25.25"},
        {0x00200037, "1\\0\\0\\0\\0.8\\-0.6"},
        {0x00280030, "0.5\\0.75"},
        {0x00181164, "0.2\\0.3"},
        {0x00201041, "25.25"},
        {0x00180050, "5"},
        {0x00082144, "12"},
        {0x00180040, "10"},
        {0x00181063, "33.3"},
    };
    ASSERT_TRUE(WriteDicom(File("a.dcm"), layout));

    const DicomAttributes a = zyp_display::ReadDicomAttributes(File("a.dcm"));
    EXPECT_EQ(a.patientName, "DOE^JANE");
    EXPECT_EQ(a.patientId, "ID?42");
    EXPECT_EQ(a.patientBirthDate, "19700101");
    EXPECT_EQ(a.patientSex, "F");
    EXPECT_EQ(a.studyDate, "20260102");
    EXPECT_EQ(a.studyDescription.size(), zyp_display::kMaxAttributeText);
    EXPECT_EQ(a.studyDescription.substr(a.studyDescription.size() - 3), "...");
    EXPECT_EQ(a.institutionName, "GENERAL HOSPITAL");
    EXPECT_EQ(a.modality, "CT");
    EXPECT_EQ(a.seriesInstanceUid, "1.2.3.4");
    EXPECT_EQ(a.seriesNumber, 7);
    EXPECT_EQ(a.seriesDescription, "AXIAL 5MM");
    EXPECT_FALSE(a.sopInstanceUid.empty());
    EXPECT_EQ(a.instanceNumber, 12);
    ASSERT_TRUE(a.imagePosition);
    EXPECT_DOUBLE_EQ((*a.imagePosition)[0], -100.5);
    EXPECT_DOUBLE_EQ((*a.imagePosition)[2], 25.25);
    ASSERT_TRUE(a.imageOrientation);
    EXPECT_DOUBLE_EQ((*a.imageOrientation)[5], -0.6);
    ASSERT_TRUE(a.pixelSpacing);
    EXPECT_DOUBLE_EQ((*a.pixelSpacing)[0], 0.5);
    EXPECT_DOUBLE_EQ((*a.pixelSpacing)[1], 0.75);
    ASSERT_TRUE(a.imagerPixelSpacing);
    EXPECT_DOUBLE_EQ((*a.imagerPixelSpacing)[1], 0.3);
    EXPECT_EQ(a.sliceLocation, 25.25);
    EXPECT_EQ(a.sliceThickness, 5.0);
    EXPECT_TRUE(a.hasRescale);
    EXPECT_DOUBLE_EQ(a.rescaleSlope, 2.0);
    EXPECT_DOUBLE_EQ(a.rescaleIntercept, -1024.0);
    EXPECT_EQ(a.unit, "HU");
    EXPECT_EQ(a.numberOfFrames, 2);
    EXPECT_EQ(a.recommendedDisplayFrameRate, 12.0);
    EXPECT_EQ(a.cineRate, 10.0);
    EXPECT_EQ(a.frameTime, 33.3);
    EXPECT_EQ(a.rows, 3);
    EXPECT_EQ(a.columns, 4);
    EXPECT_EQ(a.bitsAllocated, 16);
    EXPECT_EQ(a.photometric, "MONOCHROME2");
    EXPECT_TRUE(a.hasPixelData);
    EXPECT_EQ(a.pixelDataLength, 4u * 3 * 2 * 2);

    const zyp_display::ImageFile file(File("a.dcm"));
    ASSERT_TRUE(file.Attributes());
    const zyp_display::SourceImage second = file.Frame(2);
    ASSERT_TRUE(second.attributes);
    EXPECT_EQ(second.attributes->seriesInstanceUid, "1.2.3.4");
}

TEST_F(DicomAttributesTest, AbsentValuesStayEmptyAndNonDicomIsRefused)
{
    DicomLayout layout = MakeLayout(2, 2, "MONOCHROME2", 1, 8);
    layout.bytes.assign(4, 0);
    layout.attributes = {{0x00200032, "1\\2"}, {0x00200013, "twelve"}};  // one value short; not a number
    ASSERT_TRUE(WriteDicom(File("b.dcm"), layout));
    const DicomAttributes a = zyp_display::ReadDicomAttributes(File("b.dcm"));
    EXPECT_FALSE(a.imagePosition);
    EXPECT_FALSE(a.instanceNumber);
    EXPECT_FALSE(a.seriesNumber);
    EXPECT_FALSE(a.hasRescale);
    EXPECT_EQ(a.unit, "");
    EXPECT_EQ(a.numberOfFrames, 1);

    WriteBytes(File("c.txt"), "hello, not an image", {});
    EXPECT_THROW(zyp_display::ReadDicomAttributes(File("c.txt")), zyp_display::ToolError);
}

}  // namespace
}  // namespace display_test
