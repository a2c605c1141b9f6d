/*
 * Loads one frame of a DICOM file through DCMTK and turns it into a SourceImage whose rows run
 * from the bottom up. ReadDicom decompresses the data set when needed, then checks the pixel
 * attributes, and copies samples only after the sizes and bit positions have passed, since the
 * copy loops rely on them. NormalizeSample moves the stored bits to the bottom of the word, and
 * the image's highBit describes the moved values, not the file's layout. Unusable rescale or
 * window values fall back quietly, while a problem with the pixels ends in Fail, which throws.
 */
#include "dicom_reader.h"

#include <cmath>
#include <cstring>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include "tool_error.h"

namespace zyp_display {
namespace {

// Lives as a function-local static in ReadDicom, so the decoders are registered at the first read,
// stay for later ones and are removed at program exit.
struct CodecRegistration {
    CodecRegistration()
    {
        // DCMTK's warnings would mix with our own messages.
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        DcmRLEDecoderRegistration::registerCodecs();
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
    }
    ~CodecRegistration()
    {
        DJLSDecoderRegistration::cleanup();
        DJDecoderRegistration::cleanup();
        DcmRLEDecoderRegistration::cleanup();
    }
};

[[noreturn]] void Fail(const std::string& path, const std::string& what)
{
    throw ToolError(ExitCode::BadInput, path + ": " + what);
}

// A tag that is absent or cannot be read as a 16-bit unsigned value throws when required and gives
// fallback otherwise. name appears only in that message, so optional tags pass an empty one.
long Unsigned(DcmDataset& data, const DcmTagKey& tag, long fallback, bool required, const std::string& path,
              const char* name)
{
    Uint16 value = 0;
    if (data.findAndGetUint16(tag, value).good()) {
        return value;
    }
    if (required) {
        Fail(path, std::string("unsupported DICOM: no ") + name);
    }
    return fallback;
}

std::string Text(DcmDataset& data, const DcmTagKey& tag)
{
    OFString value;
    if (data.findAndGetOFString(tag, value).bad()) {
        return {};
    }
    std::string text(value.c_str());
    // DICOM pads text to an even length, so RGB can be stored with a trailing space that would
    // defeat the comparisons in ReadDicom.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Brings a stored sample to bitsStored bits at the bottom of the word, sign
// extended when signed, so the library sees plain 8- or 16-bit values.
std::int32_t NormalizeSample(std::uint32_t word, int shift, int bitsStored, bool isSigned)
{
    // The mask drops bits above the stored ones. With 12 bits stored and shift 0, 0xF800 becomes
    // 0x800; when signed, bit 11 is set and the result is 2048 - 4096 = -2048. ReadDicom has
    // already limited bitsStored to 1..16, so the shifts stay inside 32 bits.
    std::uint32_t value = (word >> shift) & ((std::uint32_t{1} << bitsStored) - 1);
    if (isSigned && (value & (std::uint32_t{1} << (bitsStored - 1)))) {
        return static_cast<std::int32_t>(value) - (std::int32_t{1} << bitsStored);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

SourceImage ReadDicom(const std::string& path, int frame)
{
    static CodecRegistration registration;

    DcmFileFormat file;
    OFCondition status = file.loadFile(path.c_str());
    if (status.bad()) {
        Fail(path, std::string("not a DICOM, binary PGM or PPM file (") + status.text() + ")");
    }
    DcmDataset& data = *file.getDataset();

    const E_TransferSyntax original = data.getOriginalXfer();
    const DcmXfer originalXfer(original);
    if (originalXfer.isEncapsulated()) {
        status = data.chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
        // canWriteXfer confirms that an uncompressed form is really available, beyond the status
        // of the conversion.
        if (status.bad() || !data.canWriteXfer(EXS_LittleEndianExplicit)) {
            Fail(path, std::string("unsupported DICOM: compressed transfer syntax ") + originalXfer.getXferName() +
                           " (" + originalXfer.getXferID() + ") cannot be decoded");
        }
    }

    // The attributes are read after decoding because DCMTK's decoders may change some, such as the
    // photometric interpretation, to match the decompressed pixels.
    const long rows = Unsigned(data, DCM_Rows, 0, true, path, "Rows");
    const long columns = Unsigned(data, DCM_Columns, 0, true, path, "Columns");
    const long samplesPerPixel = Unsigned(data, DCM_SamplesPerPixel, 1, false, path, "");
    const long bitsAllocated = Unsigned(data, DCM_BitsAllocated, 0, true, path, "Bits Allocated");
    // Without Bits Stored the whole allocated width counts; without High Bit the sample sits at
    // the bottom of the word, which makes shift 0.
    const long bitsStored = Unsigned(data, DCM_BitsStored, bitsAllocated, false, path, "");
    const long highBit = Unsigned(data, DCM_HighBit, bitsStored - 1, false, path, "");
    const long pixelRepresentation = Unsigned(data, DCM_PixelRepresentation, 0, false, path, "");
    const long planar = Unsigned(data, DCM_PlanarConfiguration, 0, false, path, "");
    const std::string photometric = Text(data, DCM_PhotometricInterpretation);

    const bool monochrome = photometric == "MONOCHROME1" || photometric == "MONOCHROME2";
    const bool rgb = photometric == "RGB";
    if (!monochrome && !rgb) {
        Fail(path, "unsupported DICOM: photometric interpretation \"" + photometric +
                       "\" (supported: MONOCHROME1, MONOCHROME2, RGB)");
    }
    if (samplesPerPixel != (rgb ? 3 : 1)) {
        Fail(path, "unsupported DICOM: " + std::to_string(samplesPerPixel) + " samples per pixel for " + photometric);
    }
    if (rgb ? bitsAllocated != 8 : (bitsAllocated != 8 && bitsAllocated != 16)) {
        Fail(path, "unsupported DICOM: " + std::to_string(bitsAllocated) + " bits allocated for " + photometric);
    }
    // Keeps shift from going negative and the stored bits inside the allocated word. For 12 bits
    // stored in 16, High Bit may be 11 to 15, giving shifts of 0 to 4.
    if (bitsStored < 1 || bitsStored > bitsAllocated || highBit < bitsStored - 1 || highBit >= bitsAllocated) {
        Fail(path, "unsupported DICOM: inconsistent Bits Stored " + std::to_string(bitsStored) + " and High Bit " +
                       std::to_string(highBit));
    }
    if (rows < 1 || columns < 1) {
        Fail(path, "unsupported DICOM: image of " + std::to_string(columns) + " x " + std::to_string(rows) +
                       " pixels");
    }

    Sint32 frames = 1;
    if (data.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1) {
        frames = 1;
    }
    // Frame 0 passes only when the file has a single frame, and then means the same as frame 1.
    if (frame == 0 && frames > 1) {
        Fail(path, "unsupported DICOM: " + std::to_string(frames) + " frames; choose one with --frame N (1.." +
                       std::to_string(frames) + ")");
    }
    if (frame > frames) {
        Fail(path, "frame " + std::to_string(frame) + " requested, the file has " + std::to_string(frames));
    }
    const long frameIndex = frame == 0 ? 0 : frame - 1;

    DcmElement* pixelElement = nullptr;
    if (data.findAndGetElement(DCM_PixelData, pixelElement).bad() || pixelElement == nullptr) {
        Fail(path, "unsupported DICOM: no pixel data");
    }
    const std::size_t bytesPerSample = bitsAllocated / 8;
    const std::size_t frameSamples = static_cast<std::size_t>(rows) * columns * samplesPerPixel;
    const std::size_t frameBytes = frameSamples * bytesPerSample;
    // Counts up to the end of the chosen frame, so missing later frames do not matter and extra
    // bytes such as padding are accepted. Frame 3 of 512 x 512 16-bit monochrome needs 524288 * 3
    // = 1572864 bytes.
    const std::size_t needed = frameBytes * (frameIndex + 1);
    const std::size_t length = pixelElement->getLength();
    if (length < needed) {
        Fail(path, "pixel data is truncated: " + std::to_string(needed) + " bytes expected, " +
                       std::to_string(length) + " found");
    }

    const bool isSigned = pixelRepresentation != 0;
    const int shift = static_cast<int>(highBit + 1 - bitsStored);
    SourceImage image;
    image.width = static_cast<std::int32_t>(columns);
    image.height = static_cast<std::int32_t>(rows);
    image.invert = photometric == "MONOCHROME1";

    if (rgb) {
        Uint8* bytes = nullptr;
        if (pixelElement->getUint8Array(bytes).bad() || bytes == nullptr) {
            Fail(path, "pixel data cannot be read");
        }
        const unsigned char* source = bytes + frameIndex * frameBytes;
        image.format = planar ? PixelFormat::RgbPlanar : PixelFormat::Rgb24;
        image.pixels.resize(frameBytes);
        // Planar files are three planes of rows; interleaved rows are 3 bytes a pixel.
        const std::size_t planes = planar ? 3 : 1;
        const std::size_t rowBytes = planar ? columns : columns * 3;
        const std::size_t planeBytes = frameBytes / planes;
        for (std::size_t p = 0; p < planes; ++p) {
            // DICOM rows start at the top, the image's at the bottom: of 4 rows, row 0 lands in
            // row 3. Planar data is turned over within each plane, so the plane order stays.
            for (long r = 0; r < rows; ++r) {
                std::memcpy(image.pixels.data() + p * planeBytes + (rows - 1 - r) * rowBytes,
                            source + p * planeBytes + r * rowBytes, rowBytes);
            }
        }
        // With 8 bits stored the bytes stay as they are; with fewer, values are moved down but not
        // stretched to 0..255.
        for (unsigned char& b : image.pixels) {
            b = static_cast<unsigned char>(NormalizeSample(b, shift, static_cast<int>(bitsStored), false));
        }
        image.description = "DICOM RGB " + std::to_string(columns) + "x" + std::to_string(rows);
    } else {
        // 8-bit signed samples need the 16-bit window level, which reads signs.
        const bool wide = bitsAllocated == 16 || isSigned;
        image.format = wide ? PixelFormat::Gray16 : PixelFormat::Gray8;
        image.pixels.resize(frameSamples * (wide ? 2 : 1));
        // One of the two pointers is set below, and the copy loop chooses by whether words is
        // null. Frame offsets count samples, not bytes, as both pointers are typed.
        const Uint8* bytes8 = nullptr;
        const Uint16* words = nullptr;
        if (bitsAllocated == 16) {
            Uint16* w = nullptr;
            if (pixelElement->getUint16Array(w).bad() || w == nullptr) {
                Fail(path, "pixel data cannot be read");
            }
            words = w + frameIndex * frameSamples;
        } else {
            Uint8* b = nullptr;
            if (pixelElement->getUint8Array(b).bad() || b == nullptr) {
                Fail(path, "pixel data cannot be read");
            }
            bytes8 = b + frameIndex * frameSamples;
        }
        for (long r = 0; r < rows; ++r) {
            for (long c = 0; c < columns; ++c) {
                const std::size_t from = static_cast<std::size_t>(r) * columns + c;
                const std::size_t to = static_cast<std::size_t>(rows - 1 - r) * columns + c;
                const std::uint32_t word = words ? words[from] : bytes8[from];
                const std::int32_t value = NormalizeSample(word, shift, static_cast<int>(bitsStored), isSigned);
                if (wide) {
                    // Written low byte first whatever the host's byte order: -2 becomes 0xFFFE and
                    // is stored as FE FF.
                    const auto bits = static_cast<std::uint16_t>(value);
                    image.pixels[2 * to] = static_cast<unsigned char>(bits & 0xFF);
                    image.pixels[2 * to + 1] = static_cast<unsigned char>(bits >> 8);
                } else {
                    image.pixels[to] = static_cast<unsigned char>(value);
                }
            }
        }
        image.description = "DICOM " + photometric + " " + std::to_string(columns) + "x" + std::to_string(rows) +
                            " " + std::to_string(bitsStored) + "-bit " + (isSigned ? "signed" : "unsigned");
    }
    image.pixelRepresentation = isSigned ? 1 : 0;
    // Samples now start at bit 0, so a file with 12 bits stored and High Bit 15 is reported with
    // 11.
    image.highBit = static_cast<std::int32_t>(bitsStored - 1);
    if (SourceBytes(image.format, image.width, image.height) == 0) {
        Fail(path, "image too large");
    }

    Float64 slope = 1.0;
    Float64 intercept = 0.0;
    // RunPipeline divides window values by the slope, so a zero is replaced by 1, as is a missing
    // or non-finite slope.
    if (data.findAndGetFloat64(DCM_RescaleSlope, slope).bad() || !std::isfinite(slope) || slope == 0.0) {
        slope = 1.0;
    }
    if (data.findAndGetFloat64(DCM_RescaleIntercept, intercept).bad() || !std::isfinite(intercept)) {
        intercept = 0.0;
    }
    image.rescaleSlope = static_cast<float>(slope);
    image.rescaleIntercept = static_cast<float>(intercept);

    Float64 center = 0.0;
    Float64 width = 0.0;
    // Only the first value of each is taken, and both have to be usable. Otherwise windows stays
    // empty, and RunPipeline by default gives 16-bit samples an automatic window and leaves 8-bit
    // ones unwindowed.
    if (data.findAndGetFloat64(DCM_WindowCenter, center, 0).good() &&
        data.findAndGetFloat64(DCM_WindowWidth, width, 0).good() && std::isfinite(center) && std::isfinite(width) &&
        width > 0.0) {
        std::string name;
        OFString explanation;
        if (data.findAndGetOFString(DCM_WindowCenterWidthExplanation, explanation, 0).good()) {
            name = explanation.c_str();
        }
        image.windows.push_back({name.empty() ? "file window" : name, center, width});
    }
    return image;
}

}  // namespace zyp_display
