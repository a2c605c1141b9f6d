/*
 * Reads a DICOM header through DCMTK into a plain DicomAttributes. The path overload loads the
 * file with large values left on disk, then hands its dataset to the DcmItem overload, which fills
 * the fields through small typed helpers. Those helpers check an element's length before asking
 * for its value and turn absent or unreadable elements into empty values or defaults, so one bad
 * attribute does not stop the rest from being read. The result holds its own copies and does not
 * depend on the DCMTK objects afterwards.
 */
#include <cmath>
#include <cstdlib>
#include <limits>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dctk.h>

#include "reading/dicom_attributes.h"
#include "tool_error.h"

namespace zyp_display {
namespace {

// Values above this length are not loaded by the header read: the pixel data,
// and any text a broken file made huge.
constexpr Uint32 kHeaderReadLength = 4096;

// A value's length is checked before DCMTK loads it: an element whose header
// claims gigabytes is treated as absent.
DcmElement* Element(DcmItem& data, const DcmTagKey& tag, Uint32 maxLength)
{
    DcmElement* element = nullptr;
    // The search covers the top level of the item only, not sequences nested in it. An undefined
    // length is the largest Uint32, so it fails the length test as well.
    if (data.findAndGetElement(tag, element).bad() || element == nullptr || element->getLength() > maxLength) {
        return nullptr;
    }
    return element;
}

std::string Text(DcmItem& data, const DcmTagKey& tag)
{
    // Text over 64 KiB counts as absent and gives an empty string, while shorter text is cut to
    // kMaxAttributeText. Several values come back joined by backslashes, as stored.
    DcmElement* element = Element(data, tag, 64 * 1024);
    OFString value;
    if (element == nullptr || element->getOFStringArray(value).bad()) {
        return {};
    }
    return SafeDisplayText(std::string_view(value.c_str(), value.length()), kMaxAttributeText);
}

// The index picks one value of a multi-valued element, counted from 0. Infinity and NaN are never
// returned, so callers may calculate with the result without testing it again.
std::optional<double> Number(DcmItem& data, const DcmTagKey& tag, unsigned long index = 0)
{
    DcmElement* element = Element(data, tag, 4096);
    Float64 value = 0.0;
    if (element == nullptr) {
        return std::nullopt;
    }
    // DS and IS hold text, the binary VRs numbers: both read as double.
    OFString text;
    // A value read here that is not finite ends the search: the text below is tried only when
    // DCMTK gives no double at all.
    if (element->getFloat64(value, index).good()) {
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    if (element->getOFString(text, index).good()) {
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        // An unmoved end pointer means that no number was found. A leading number is enough: "40
        // ms" gives 40.
        if (end != text.c_str() && std::isfinite(value)) {
            return value;
        }
    }
    return std::nullopt;
}

// Goes through double, so whole numbers stored as decimals are accepted, and fractions round with
// halves away from zero: 2.5 gives 3. The range is tested before rounding because a conversion
// that does not fit has no defined result.
std::optional<std::int32_t> Integer(DcmItem& data, const DcmTagKey& tag)
{
    const std::optional<double> value = Number(data, tag);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(std::lround(*value));
}

// All or nothing: a position with only two readable components comes back empty rather than padded
// with zero. Values beyond the first N are ignored.
template <std::size_t N>
std::optional<std::array<double, N>> Numbers(DcmItem& data, const DcmTagKey& tag)
{
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::optional<double> value = Number(data, tag, static_cast<unsigned long>(i));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    return values;
}

// The result is 0 to 65535 when the element is read, so a negative size cannot come from the file.
// The fallback stands in for an absent element or one DCMTK cannot give as Uint16.
std::int32_t UnsignedShort(DcmItem& data, const DcmTagKey& tag, std::int32_t fallback)
{
    Uint16 value = 0;
    return data.findAndGetUint16(tag, value).good() ? value : fallback;
}

}  // namespace

DicomAttributes ReadDicomAttributes(DcmItem& data)
{
    DicomAttributes a;
    a.patientName = Text(data, DCM_PatientName);
    a.patientId = Text(data, DCM_PatientID);
    a.patientBirthDate = Text(data, DCM_PatientBirthDate);
    a.patientSex = Text(data, DCM_PatientSex);
    a.studyDate = Text(data, DCM_StudyDate);
    a.studyDescription = Text(data, DCM_StudyDescription);
    a.institutionName = Text(data, DCM_InstitutionName);
    a.modality = Text(data, DCM_Modality);

    a.seriesInstanceUid = Text(data, DCM_SeriesInstanceUID);
    a.seriesNumber = Integer(data, DCM_SeriesNumber);
    a.seriesDescription = Text(data, DCM_SeriesDescription);
    a.sopInstanceUid = Text(data, DCM_SOPInstanceUID);
    a.sopClassUid = Text(data, DCM_SOPClassUID);
    a.instanceNumber = Integer(data, DCM_InstanceNumber);

    a.imagePosition = Numbers<3>(data, DCM_ImagePositionPatient);
    a.imageOrientation = Numbers<6>(data, DCM_ImageOrientationPatient);
    a.pixelSpacing = Numbers<2>(data, DCM_PixelSpacing);
    a.imagerPixelSpacing = Numbers<2>(data, DCM_ImagerPixelSpacing);
    a.sliceLocation = Number(data, DCM_SliceLocation);
    a.sliceThickness = Number(data, DCM_SliceThickness);

    const std::optional<double> slope = Number(data, DCM_RescaleSlope);
    const std::optional<double> intercept = Number(data, DCM_RescaleIntercept);
    // Records whether the file gave either value, before defaults fill the gaps. A slope of 0
    // still counts as given, though the next line replaces it.
    a.hasRescale = slope.has_value() || intercept.has_value();
    // A slope of 0 would turn every stored value into the intercept, so 1 is used instead.
    a.rescaleSlope = slope && *slope != 0.0 ? *slope : 1.0;
    a.rescaleIntercept = intercept.value_or(0.0);
    a.rescaleType = Text(data, DCM_RescaleType);
    // Needs modality and rescaleType, so both must be filled in before this line.
    a.unit = RealValueUnit(a.modality, a.rescaleType);

    const std::optional<std::int32_t> frames = Integer(data, DCM_NumberOfFrames);
    // Absent, zero and negative counts all become 1, so later code can multiply by the count.
    a.numberOfFrames = frames && *frames > 0 ? *frames : 1;
    a.recommendedDisplayFrameRate = Number(data, DCM_RecommendedDisplayFrameRate);
    a.cineRate = Number(data, DCM_CineRate);
    a.frameTime = Number(data, DCM_FrameTime);

    // Absent sizes become 0, which StoredFrameBytes reports as unusable. Samples per pixel
    // defaults to 1 instead, so a greyscale header without it still gets a size.
    a.rows = UnsignedShort(data, DCM_Rows, 0);
    a.columns = UnsignedShort(data, DCM_Columns, 0);
    a.samplesPerPixel = UnsignedShort(data, DCM_SamplesPerPixel, 1);
    a.bitsAllocated = UnsignedShort(data, DCM_BitsAllocated, 0);
    a.photometric = Text(data, DCM_PhotometricInterpretation);
    DcmElement* pixels = nullptr;
    a.hasPixelData = data.findAndGetElement(DCM_PixelData, pixels).good() && pixels != nullptr;
    if (a.hasPixelData) {
        // The representation as stored, before any decoder ran.
        auto* pixelData = dynamic_cast<DcmPixelData*>(pixels);
        DcmPixelSequence* sequence = nullptr;
        const DcmRepresentationParameter* parameter = nullptr;
        auto* dataset = dynamic_cast<DcmDataset*>(&data);
        // Only a DcmDataset knows its transfer syntax. For a nested item the syntax stays unknown.
        const E_TransferSyntax stored = dataset != nullptr ? dataset->getOriginalXfer() : EXS_Unknown;
        if (pixelData != nullptr && DcmXfer(stored).isEncapsulated() &&
            pixelData->getEncapsulatedRepresentation(stored, parameter, sequence).good() && sequence != nullptr) {
            a.encapsulated = true;
            // The first item of the sequence is the offset table, present even when empty, so
            // three items mean two fragments. The test for 0 keeps the subtraction from wrapping
            // round.
            a.fragments = sequence->card() > 0 ? static_cast<std::uint32_t>(sequence->card() - 1) : 0;
        } else if (pixels->getLength() != DCM_UndefinedLength) {
            a.pixelDataLength = pixels->getLength();
        }
    }
    return a;
}

// Values above kHeaderReadLength are fetched from disk only if asked for, so the file object must
// live until the attributes are filled, as it does here. Detection is automatic, so a file without
// the meta header can still load.
DicomAttributes ReadDicomAttributes(const std::string& path)
{
    DcmFileFormat file;
    // Large values (the pixel data above all) stay on disk: only their
    // lengths are read.
    const OFCondition status =
        file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, kHeaderReadLength, ERM_autoDetect);
    if (status.bad()) {
        throw ToolError(ExitCode::BadInput, path + ": not a DICOM file (" + status.text() + ")");
    }
    return ReadDicomAttributes(*file.getDataset());
}

}  // namespace zyp_display
