// Folders, DICOMDIRs and files read into series: grouping, slice order under
// shuffled names, a gap and a tilt, skipped files counted, and the first
// slice published before the folder is read through.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dicom_writer.h"
#include "reading/image_file.h"
#include "series/series_scan.h"
#include "series_files.h"

namespace series_test {
namespace {

namespace fs = std::filesystem;
using zyp_display::SeriesScan;
using zyp_display::SliceOrder;

// The first stored value of every slice, in the series' order.
std::vector<int> Values(const zyp_display::Series& series)
{
    std::vector<int> values;
    for (const zyp_display::Slice& slice : series.slices) {
        const zyp_display::SourceImage image = zyp_display::ImageFile(slice.key.path).Frame(slice.key.frame);
        values.push_back(image.pixels[0] | (image.pixels[1] << 8));
    }
    return values;
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A DICOM file without an image, as a structured report is.
void WriteReport(const fs::path& path)
{
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    data->putAndInsertString(DCM_SOPClassUID, UID_BasicTextSRStorage);
    data->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.9.9999.77");
    data->putAndInsertString(DCM_Modality, "SR");
    ASSERT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
}

// A study as a user has it: several series in one folder tree under names
// that say nothing of the order, with files that are no image among them.
class StudyFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path root = scratch.path() / "study";
        // Axial, 5 mm apart with a gap between 10 and 25; the instance
        // numbers run backwards, so only the positions give this order.
        const double axial[] = {0, 5, 10, 25, 30};
        const char* axialNames[] = {"x7", "b", "IM10", "a.dcm", "zz"};
        for (int i = 0; i < 5; ++i) {
            SliceFile s;
            s.seriesUid = "1.2.3.1";
            s.seriesNumber = "2";
            s.instance = 10 - i;
            s.position = std::array<double, 3>{-50, -50, axial[i]};
            s.value = 100 + i;
            ASSERT_TRUE(WriteSliceFile(root / axialNames[i], s));
        }
        // Tilted: rows along x, columns along (0, 0.8, -0.6), so the normal
        // is (0, 0.6, 0.8); each slice 3 mm further along it but shifted in
        // its plane, so z alone would give another order.
        const double shift[] = {0, 10, 0, 10, 0};
        const char* tiltedNames[] = {"t3", "t1", "t4", "t0", "t2"};
        const int tiltedOrder[] = {3, 1, 4, 0, 2};
        for (int k = 0; k < 5; ++k) {
            const int i = tiltedOrder[k];
            SliceFile s;
            s.seriesUid = "1.2.3.2";
            s.seriesNumber = "1";
            s.orientation = {1, 0, 0, 0, 0.8, -0.6};
            s.position = std::array<double, 3>{0, 3 * i * 0.6 + shift[i] * 0.8, 3 * i * 0.8 - shift[i] * 0.6};
            s.value = 200 + i;
            ASSERT_TRUE(WriteSliceFile(root / tiltedNames[k], s));
        }
        // No positions: instance numbers; deeper in the tree.
        const int instances[] = {3, 1, 2};
        for (int k = 0; k < 3; ++k) {
            SliceFile s;
            s.seriesUid = "1.2.3.3";
            s.instance = instances[k];
            s.value = 300 + instances[k];
            ASSERT_TRUE(WriteSliceFile(root / "sub" / "deeper" / ("c" + std::to_string(k)), s));
        }
        // Neither: names, numbers in them as numbers.
        const char* names[] = {"s10", "s2", "s1"};
        const int nameValues[] = {402, 401, 400};
        for (int k = 0; k < 3; ++k) {
            SliceFile s;
            s.seriesUid = "1.2.3.4";
            s.value = nameValues[k];
            ASSERT_TRUE(WriteSliceFile(root / "sub" / names[k], s));
        }
        SliceFile multi;
        multi.seriesUid = "1.2.3.5";
        multi.frames = 3;
        multi.value = 500;
        ASSERT_TRUE(WriteSliceFile(root / "cine", multi));
        std::ofstream(root / "photo.pgm", std::ios::binary) << "P5 2 2 255\n" << std::string(4, '\x7f');

        // Skipped: a report (no image), a text, an empty file, a header that
        // claims 4 frames of 65535 x 65535, and a copy of a slice.
        WriteReport(root / "report");
        WriteText(root / "notes.txt", "not an image\n");
        WriteText(root / "empty", "");
        display_test::DicomLayout huge = display_test::MakeLayout(65535, 65535, "MONOCHROME2", 1, 16);
        huge.frames = 4;
        huge.words.assign(16, 0);
        ASSERT_TRUE(display_test::WriteDicom((root / "huge").string(), huge));
        fs::copy_file(root / "b", root / "sub" / "copy-of-b");
    }

    ScratchFolder scratch;
};

TEST_F(StudyFolder, SeriesInListOrderEachInSliceOrder)
{
    SeriesScan scan({(scratch.path() / "study").string()});
    scan.Finish();
    ASSERT_TRUE(scan.done());
    const auto& series = scan.series();
    ASSERT_EQ(series.size(), 6u) << scan.Summary();

    struct Expected {
        std::string key;
        SliceOrder order;
        std::vector<int> values;
    };
    const Expected expected[] = {
        {"1.2.3.2", SliceOrder::Position, {200, 201, 202, 203, 204}},
        {"1.2.3.1", SliceOrder::Position, {100, 101, 102, 103, 104}},
        {"1.2.3.3", SliceOrder::InstanceNumber, {301, 302, 303}},
        {"1.2.3.4", SliceOrder::FileName, {400, 401, 402}},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(series[i].key, expected[i].key) << i;
        EXPECT_EQ(series[i].order, expected[i].order) << series[i].key;
        EXPECT_EQ(Values(series[i]), expected[i].values) << series[i].key;
    }
    EXPECT_EQ(series[0].Label(), "1 CT (5 slices)");
    // 10 to 25 mm where the other steps are 5.
    EXPECT_EQ(series[1].Label(), "2 CT (5 slices, 1 gap)");
    // The multi-frame file's frames, then the PGM file, each a series.
    EXPECT_EQ(series[4].key.rfind("file:", 0), 0u);
    EXPECT_EQ(series[4].order, SliceOrder::Frames);
    EXPECT_EQ(Values(series[4]), (std::vector<int>{500, 501, 502}));
    EXPECT_EQ(series[5].slices.size(), 1u);
    EXPECT_FALSE(series[5].slices[0].attributes);

    const zyp_display::ScanCounts& counts = scan.counts();
    EXPECT_EQ(counts.images, 18u);
    EXPECT_EQ(counts.nonImage, 1u);
    EXPECT_EQ(counts.unreadable, 3u);
    EXPECT_EQ(counts.duplicates, 1u);
    EXPECT_EQ(counts.read, counts.found);
    bool hugeNamed = false;
    for (const std::string& problem : scan.problems()) {
        hugeNamed = hugeNamed || (problem.find("huge") != std::string::npos &&
                                  problem.find("over the limit on") != std::string::npos);
    }
    EXPECT_TRUE(hugeNamed);
}

TEST_F(StudyFolder, FirstSliceBeforeTheFolderIsRead)
{
    SeriesScan scan({(scratch.path() / "study").string()});
    // However long a step may take, it ends once the first image is in.
    EXPECT_TRUE(scan.Step(std::chrono::hours(1)));
    ASSERT_EQ(scan.series().size(), 1u);
    EXPECT_FALSE(scan.done());
    EXPECT_LT(scan.counts().read, scan.counts().found);
    const std::uint64_t revision = scan.revision();
    scan.Finish();
    EXPECT_GT(scan.revision(), revision);
    EXPECT_EQ(scan.series().size(), 6u);
}

TEST_F(StudyFolder, DicomdirGivesTheSameSeries)
{
    if (std::string(ZYP_TOOL_dcmmkdir).empty()) {
        GTEST_SKIP() << "dcmmkdir (Debian: dcmtk) is not installed";
    }
    // A medium's layout: upper-case names of at most 8 characters.
    const fs::path medium = scratch.path() / "medium";
    const fs::path study = scratch.path() / "study";
    int n = 0;
    for (const char* name : {"x7", "b", "IM10", "a.dcm", "zz", "t0", "t1", "t2", "t3", "t4"}) {
        fs::create_directories(medium / "DIR1");
        fs::copy_file(study / name, medium / "DIR1" / ("IMG" + std::to_string(++n)));
    }
    const std::string command = std::string(ZYP_TOOL_dcmmkdir) + " -q +I +r +id '" + medium.string() + "' +D '" +
                                (medium / "DICOMDIR").string() + "' DIR1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    SeriesScan scan({(medium / "DICOMDIR").string()});
    scan.Finish();
    ASSERT_EQ(scan.series().size(), 2u) << scan.Summary();
    EXPECT_EQ(Values(scan.series()[0]), (std::vector<int>{200, 201, 202, 203, 204}));
    EXPECT_EQ(Values(scan.series()[1]), (std::vector<int>{100, 101, 102, 103, 104}));
    EXPECT_EQ(scan.counts().unreadable + scan.counts().nonImage, 0u);

    // The folder itself holds the DICOMDIR too: it is no image, and skipped.
    SeriesScan folder({medium.string()});
    folder.Finish();
    EXPECT_EQ(folder.series().size(), 2u);
    EXPECT_EQ(folder.counts().nonImage, 1u);
}

TEST(SeriesScan, DicomdirReferencesOutsideItsFolderAreRefused)
{
    ScratchFolder scratch;
    const fs::path medium = scratch.path() / "medium";
    SliceFile s;
    s.seriesUid = "9.8";
    ASSERT_TRUE(WriteSliceFile(medium / "DIR" / "IMG1", s));
    ASSERT_TRUE(WriteSliceFile(scratch.path() / "OUTSIDE", s));
    // Records as a medium's index holds them; two climb out of it.
    DcmFileFormat file;
    auto* records = new DcmSequenceOfItems(DCM_DirectoryRecordSequence);
    for (const char* id : {"DIR\\IMG1", "..\\OUTSIDE", "DIR\\..\\..\\OUTSIDE"}) {
        auto* record = new DcmItem();
        record->putAndInsertString(DCM_DirectoryRecordType, "IMAGE");
        record->putAndInsertString(DCM_ReferencedFileID, id);
        records->insert(record);
    }
    file.getDataset()->insert(records);
    ASSERT_TRUE(file.saveFile((medium / "DICOMDIR").c_str(), EXS_LittleEndianExplicit).good());

    SeriesScan scan({(medium / "DICOMDIR").string()});
    scan.Finish();
    EXPECT_EQ(scan.counts().images, 1u);
    EXPECT_EQ(scan.counts().unreadable, 2u);
    ASSERT_FALSE(scan.problems().empty());
    EXPECT_NE(scan.problems().front().find("2 references outside its folder left out"), std::string::npos);
}

TEST(SeriesScan, InputsThatAreNotThereAreCountedNotFatal)
{
    ScratchFolder scratch;
    SliceFile s;
    s.seriesUid = "9.9";
    ASSERT_TRUE(WriteSliceFile(scratch.path() / "one", s));
    SeriesScan scan({(scratch.path() / "absent").string(), (scratch.path() / "one").string(),
                     (scratch.path() / "one").string(), (scratch.path() / "empty-folder").string()});
    fs::create_directories(scratch.path() / "empty-folder");
    scan.Finish();
    EXPECT_EQ(scan.series().size(), 1u);
    EXPECT_EQ(scan.counts().unreadable, 1u);
    EXPECT_EQ(scan.counts().duplicates, 1u);
    EXPECT_EQ(scan.Summary(), "3 files: 1 series, 1 unreadable file skipped, 1 duplicate skipped");
}

}  // namespace
}  // namespace series_test
