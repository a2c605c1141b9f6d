// What a DICOM file says about its patient, study, series and image geometry,
// read from the header alone (the pixel data is not loaded): the series list,
// the slice order and the viewer's overlays all read it. Text values arrive
// made safe for display; numbers the file does not give stay empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class DcmItem;

namespace zyp_display {

struct DicomAttributes {
    // Patient and study.
    std::string patientName;  // components separated by '^' as stored
    std::string patientId;
    std::string patientBirthDate;  // YYYYMMDD as stored
    std::string patientSex;
    std::string studyDate;
    std::string studyDescription;
    std::string institutionName;
    std::string modality;

    // Series and instance.
    std::string seriesInstanceUid;
    std::optional<std::int32_t> seriesNumber;
    std::string seriesDescription;
    std::string sopInstanceUid;
    std::string sopClassUid;
    std::optional<std::int32_t> instanceNumber;

    // Geometry, in mm. Orientation: row direction cosines, then column ones.
    std::optional<std::array<double, 3>> imagePosition;
    std::optional<std::array<double, 6>> imageOrientation;
    // Spacing between rows, then between columns (the file's order).
    std::optional<std::array<double, 2>> pixelSpacing;
    std::optional<std::array<double, 2>> imagerPixelSpacing;
    std::optional<double> sliceLocation;
    std::optional<double> sliceThickness;

    // Stored to real values: real = stored x slope + intercept.
    double rescaleSlope = 1.0;
    double rescaleIntercept = 0.0;
    bool hasRescale = false;    // the file gave a slope or an intercept
    std::string rescaleType;    // as stored, e.g. "HU", "US"
    std::string unit;           // the real values' unit for display: "HU" for CT, else Rescale Type; may be empty

    // Frames and their rate.
    std::int32_t numberOfFrames = 1;
    std::optional<double> recommendedDisplayFrameRate;  // frames per second
    std::optional<double> cineRate;                     // frames per second
    std::optional<double> frameTime;                    // ms between frames

    // Image size and samples, as the header gives them (0 when absent).
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t samplesPerPixel = 1;
    std::int32_t bitsAllocated = 0;
    std::string photometric;
    bool hasPixelData = false;
    std::uint64_t pixelDataLength = 0;  // bytes as stored; 0 when undefined (compressed) or absent
    bool encapsulated = false;          // compressed: the pixel data is a sequence of fragments
    std::uint32_t fragments = 0;        // compressed: fragments after the offset table
};

// Text from a file made fit to show: every byte outside printable ASCII
// becomes '?', trailing spaces go, and text longer than maxChars is cut to
// maxChars characters ending in "...". Both the overlays and the series list
// use this.
std::string SafeDisplayText(std::string_view raw, std::size_t maxChars = 64);

// The longest text kept from any attribute before display (longer values are
// cut at read time too, so a hostile file cannot make the host hold megabytes
// of description).
inline constexpr std::size_t kMaxAttributeText = 256;

// Frames per second a cine should play at by the file's say: Recommended
// Display Frame Rate, else Cine Rate, else 1000 / Frame Time; empty when the
// file gives none of these in a usable range.
std::optional<double> FileFrameRate(const DicomAttributes& attributes);

// The unit real values are in: "HU" for CT unless Rescale Type says another,
// else Rescale Type itself, none for "US" (unspecified).
std::string RealValueUnit(const std::string& modality, const std::string& rescaleType);

// Bytes one frame of this header takes decoded as stored, 0 when the header
// gives no usable size.
std::uint64_t StoredFrameBytes(const DicomAttributes& attributes);

// Empty when the header's sizes and counts are believable; else why not: a
// frame or a file beyond the limits of reading/read_limits.h, or more frames than compressed
// fragments (each frame has one at least). Checked before any decoder makes
// a buffer; a header with no usable size is left to the reader to name.
std::string SizeProblem(const DicomAttributes& attributes);

// Reads the header of a DICOM file. Throws ToolError (BadInput) when the file
// is not DICOM. A file without pixel data is read (hasPixelData false): the
// caller decides whether that is an error.
DicomAttributes ReadDicomAttributes(const std::string& path);

// The same from a dataset already loaded (DCMTK builds only).
DicomAttributes ReadDicomAttributes(DcmItem& dataset);

// Keeps DCMTK's log to fatal errors (DCMTK builds only): its messages about
// files a scan only tries would mix with the host's.
void QuietDicomToolkit();

}  // namespace zyp_display
