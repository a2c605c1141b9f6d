// An image as the host hands it to the library: library pixel format, rows
// bottom row first, 16-bit samples little-endian, and the sample description
// the window level needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reading/dicom_attributes.h"

namespace zyp_display {

// Values are the library's format indices.
enum class PixelFormat : int { Gray8 = 0, Gray16 = 1, Rgb24 = 2, RgbPlanar = 3 };

int BytesPerSample(PixelFormat format);    // 2 for Gray16, else 1
int SamplesPerPixel(PixelFormat format);   // 3 for the colour formats
int DisplayChannels(PixelFormat format);   // channels of the displayed bytes: 1 or 3
const char* FormatName(PixelFormat format);

// A window in real (rescaled) units, as DICOM and the command line give it.
struct NamedWindow {
    std::string name;
    double center = 0.0;
    double width = 0.0;
};

struct SourceImage {
    PixelFormat format = PixelFormat::Gray8;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<unsigned char> pixels;  // library layout
    std::int32_t pixelRepresentation = 0;
    std::int32_t highBit = 7;
    float rescaleSlope = 1.0f;
    float rescaleIntercept = 0.0f;
    // The file's own windows; the first is the default.
    std::vector<NamedWindow> windows;
    // Displayed values are inverted after windowing (MONOCHROME1).
    bool invert = false;
    // Which frame of the file this is (1-based) and how many it has.
    std::int32_t frame = 1;
    std::int32_t frameCount = 1;
    // What the reader did to bring the file's samples to a library class,
    // e.g. "YBR_FULL_422 converted to RGB"; empty when nothing.
    std::vector<std::string> conversions;
    // One line for the user: kind, size, sample type, frame, conversions.
    std::string description;
    // What the DICOM header says (patient, series, geometry); null for PGM
    // and PPM files. Shared by every frame and cached slice of one file.
    std::shared_ptr<const DicomAttributes> attributes;
};

// One pixel as the image holds it: the stored sample (as the library reads it:
// the bits up to highBit, signed when pixelRepresentation says so) and its
// real value, or for colour images the red, green and blue bytes.
struct PixelValue {
    bool colour = false;
    std::int32_t stored = 0;
    double real = 0.0;
    unsigned char rgb[3] = {0, 0, 0};
};
// column and row count from the top-left corner; false outside the image.
bool PixelAt(const SourceImage& image, std::int32_t column, std::int32_t row, PixelValue* value);

// Bytes a buffer of this image must hold; 0 when the size is out of range.
std::int64_t SourceBytes(PixelFormat format, std::int32_t width, std::int32_t height);

}  // namespace zyp_display
