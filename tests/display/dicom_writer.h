// DICOM files written by the tests through DCMTK.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace display_test {

struct DicomLayout {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    int samplesPerPixel = 1;
    std::string photometric = "MONOCHROME2";
    int bitsAllocated = 8;
    int bitsStored = 8;
    int highBit = 7;
    int pixelRepresentation = 0;
    int planarConfiguration = 0;
    int frames = 1;                 // written as Number of Frames when above 1
    std::string framesText;         // Number of Frames as written, when not empty
    std::string rescaleSlope;       // DS text; empty: not written
    std::string rescaleIntercept;
    std::string windowCenter;       // may hold several values separated by '\'
    std::string windowWidth;
    std::vector<std::uint8_t> bytes;   // 8-bit (or packed 1-bit) pixel data, rows top first
    std::vector<std::uint16_t> words;  // 16-bit pixel data, rows top first
    std::vector<std::uint32_t> longs;  // 32-bit pixel data, rows top first
    bool jpeg2000 = false;             // encapsulated with a fragment nobody can decode
    bool rle = false;                  // RLE Lossless, which the readers decode
    // JPEG 2000 codestreams, one a frame, encapsulated as they are (no offset
    // table); split cuts each in two fragments. lossy picks the transfer syntax.
    std::vector<std::vector<std::uint8_t>> codestreams;
    bool lossy = false;
    bool split = false;
    bool rleFragments = false;  // the codestreams are RLE frames, encapsulated as RLE Lossless
    bool deflated = false;      // written in Deflated Explicit VR Little Endian
    bool floatPixels = false;  // Float Pixel Data instead of Pixel Data
    // Palette colour lookup tables: descriptor (entries, first mapped, bits)
    // and data words, red, green, blue.
    std::vector<std::uint16_t> paletteDescriptor;
    std::vector<std::uint16_t> paletteData[3];
    // Further attributes as text, the tag as (group << 16) | element, the
    // value representation the dictionary's: patient, series, geometry.
    std::vector<std::pair<std::uint32_t, std::string>> attributes;
};

// A layout of columns x rows, every bit of its samples stored.
DicomLayout MakeLayout(std::int32_t columns, std::int32_t rows, const std::string& photometric, int samplesPerPixel,
                       int bits);

// True on success.
bool WriteDicom(const std::string& path, const DicomLayout& layout);

// A deflated file of a few MiB whose data set, a 32 x 32 8-bit image, inflates
// to more than inflatedBytes: its Pixel Data is that many zero bytes.
bool WriteDeflateBomb(const std::string& path, std::uint32_t inflatedBytes);

}  // namespace display_test
