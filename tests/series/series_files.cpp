/*
 * Turns a SliceFile into a DICOM layout for display_test::WriteDicom and manages the temporary
 * folder such files can go in. Series UID, series number, instance or position left unset become
 * absent attributes, so a test can take away what grouping and ordering rely on. A ScratchFolder
 * has to outlive the use of paths under it.
 */
#include "series_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dicom_writer.h"

namespace series_test {
namespace {

// Joins with a backslash, the DICOM separator between the values of one attribute: -50, -50, 10
// gives -50\-50\10.
std::string Numbers(const double* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        char number[32];
        std::snprintf(number, sizeof(number), "%.6g", values[i]);
        if (i > 0) {
            text += '\\';
        }
        text += number;
    }
    return text;
}

}  // namespace

bool WriteSliceFile(const std::filesystem::path& path, const SliceFile& slice)
{
    display_test::DicomLayout layout = display_test::MakeLayout(4, 4, "MONOCHROME2", 1, 16);
    layout.frames = slice.frames;
    // Frame f holds value + f.
    for (int f = 0; f < slice.frames; ++f) {
        layout.words.insert(layout.words.end(), 16, static_cast<std::uint16_t>(slice.value + f));
    }
    layout.attributes = {
        {0x00080060, "CT"},
        {0x00100010, "TEST^PATIENT"},
        {0x00100020, "P1"},
        {0x0020000D, "1.2.826.0.1.3680043.9.9999.1"},
        {0x00080020, "20260101"},
        {0x00080030, "120000"},
        {0x00200010, "1"},
    };
    if (!slice.seriesUid.empty()) {
        layout.attributes.push_back({0x0020000E, slice.seriesUid});
    }
    if (!slice.seriesNumber.empty()) {
        layout.attributes.push_back({0x00200011, slice.seriesNumber});
    }
    if (slice.instance) {
        layout.attributes.push_back({0x00200013, std::to_string(*slice.instance)});
    }
    // Orientation is written only along with a position; a slice without one carries neither.
    if (slice.position) {
        layout.attributes.push_back({0x00200032, Numbers(slice.position->data(), 3)});
        layout.attributes.push_back({0x00200037, Numbers(slice.orientation.data(), 6)});
    }
    std::filesystem::create_directories(path.parent_path());
    return display_test::WriteDicom(path.string(), layout);
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zyp-series-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no scratch folder";
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload reports failure without throwing, as an exception leaving a
    // destructor would end the program.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

}  // namespace series_test
