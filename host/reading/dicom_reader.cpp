/*
 * Opens a DICOM file once and turns a chosen frame into a SourceImage on request. The DicomFile
 * constructor does nearly all the checking: a bounded prescan, DCMTK's load, size checks,
 * decoding, then layout, palette, rescale and windows, all kept in State. Frame only reads that
 * State: it gathers one frame's stored words, from native data or JPEG 2000 fragments, and hands
 * them to ConvertFrame. RLE, JPEG and JPEG-LS data are decoded during construction, JPEG 2000 one
 * frame at a time. Input that is refused here ends in a ToolError whose message starts with the
 * path.
 */
#include "reading/dicom_reader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include "files/file_names.h"
#include "reading/dicom_pixels.h"
#include "reading/dicom_prescan.h"
#include "reading/jpeg2000_decoder.h"
#include "reading/read_limits.h"
#include "tool_error.h"

namespace zyp_display {
namespace {

// Ties DCMTK's process-wide codec tables to one object: a function-local static in the DicomFile
// constructor, so C++ makes concurrent first callers wait until registration is complete. The
// destructor runs at program exit.
struct CodecRegistration {
    CodecRegistration()
    {
        // Once for every reader, whichever thread reads first.
        QuietDicomToolkit();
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

// Being [[noreturn]], it lets callers use a value right after the check that guards it, with no
// return of their own.
[[noreturn]] void Fail(const std::string& path, const std::string& what)
{
    throw ToolError(ExitCode::BadInput, path + ": " + what);
}

// A tag that is absent and one that cannot be read as an unsigned 16-bit value are treated alike:
// an error when required, else the fallback. name appears only in that error, so optional reads
// pass an empty one.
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

// index picks one value of a multi-valued element. An absent value gives an empty string, so
// callers cannot tell it from an empty one.
std::string Text(DcmItem& data, const DcmTagKey& tag, unsigned long index = 0)
{
    OFString value;
    if (data.findAndGetOFString(tag, value, index).bad()) {
        return {};
    }
    // Going through c_str() ends the text at its first NUL, which also drops NUL padding. The loop
    // below removes the spaces that pad values to an even length.
    std::string text(value.c_str());
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    // Text goes into messages: a broken file must not put control bytes there.
    for (char& c : text) {
        // Works whether char is signed or not: bytes from 0x80 up are either negative, and so
        // below 0x20, or above 0x7E. Each byte of a multi-byte character becomes its own '?'.
        if (c < 0x20 || c > 0x7E) {
            c = '?';
        }
    }
    return text;
}

// Number of Frames is text: a count beyond 32 bits is refused, not read as 1.
std::int32_t ReadFrameCount(DcmDataset& data, const std::string& path)
{
    // from_chars accepts neither leading spaces nor a plus sign, and Text trims only the end, so
    // both are removed here first.
    std::string text = Text(data, DCM_NumberOfFrames);
    while (!text.empty() && text.front() == ' ') {
        text.erase(text.begin());
    }
    if (!text.empty() && text.front() == '+') {
        text.erase(text.begin());
    }
    std::uint64_t frames = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frames);
    // The digits do not fit 64 bits and frames was left unchanged, so the largest 64-bit value
    // stands in for the count in the message.
    if (error == std::errc::result_out_of_range) {
        Fail(path, OverLimit(kFrameCountLimit, std::numeric_limits<std::uint64_t>::max(), true));
    }
    // Missing, empty, zero, negative or partly numeric text such as "3a" counts as a single frame.
    if (error != std::errc() || end != text.data() + text.size() || frames < 1) {
        return 1;
    }
    if (frames > kFrameCountLimit.most) {
        Fail(path, OverLimit(kFrameCountLimit, frames));
    }
    // The narrowing keeps the value as long as kFrameCountLimit.most itself fits in 32 signed
    // bits.
    return static_cast<std::int32_t>(frames);
}

// DCMTK's JPEG decoder first walks each fragment's markers for the sample
// precision and, on a TEM marker (FF01) before the frame header, never moves
// on. The same walk, which always moves on: true when it meets a TEM. Where
// the bytes are not a marker it looks at the next byte, so it meets every TEM
// the decoder's walk could.
bool TemBeforeFrameHeader(const Uint8* data, std::size_t length)
{
    std::size_t offset = 0;
    // Keeps the reads below, up to offset + 3, inside the data.
    while (offset + 4 < length) {
        if (data[offset] != 0xFF) {
            ++offset;
            continue;
        }
        const Uint8 marker = data[offset + 1];
        if (marker == 0x01) {
            return true;
        }
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning), which carry a length and are stepped over.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            return false;  // a frame header: the walk ends here
        }
        if (marker == 0xFF || marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) ||
            (marker >= 0x02 && marker <= 0xBF)) {
            // After a fill byte only one byte is skipped, because the second FF may begin the real
            // marker: in FF FF D8 the next step reads FF D8.
            offset += marker == 0xFF ? 1 : 2;  // fill byte, or a marker without a length
        } else {
            // The big-endian length counts its own two bytes but not the marker: FF E0 00 10 moves
            // on 2 + 16 = 18 bytes. Even a length of 0 moves on 2, so the loop ends.
            offset += 2 + ((std::size_t{data[offset + 2]} << 8) | data[offset + 3]);
        }
    }
    return false;
}

// Has to run before chooseRepresentation starts the JPEG decoder, which would hang on such a
// fragment instead of returning an error.
void CheckJpegFragments(DcmDataset& data, E_TransferSyntax syntax, const std::string& path)
{
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    const DcmRepresentationParameter* parameter = nullptr;
    auto* pixelData = data.findAndGetElement(DCM_PixelData, element).good() ? dynamic_cast<DcmPixelData*>(element)
                                                                           : nullptr;
    if (pixelData == nullptr || pixelData->getEncapsulatedRepresentation(syntax, parameter, sequence).bad() ||
        sequence == nullptr) {
        return;  // the decoder says what is wrong
    }
    // Item 0 of the sequence is the Basic Offset Table, so fragments start at 1. One that cannot
    // be read is passed over here and left to the decoder.
    for (unsigned long i = 1; i < sequence->card(); ++i) {
        DcmPixelItem* fragment = nullptr;
        Uint8* bytes = nullptr;
        if (sequence->getItem(fragment, i).good() && fragment != nullptr && fragment->getUint8Array(bytes).good() &&
            bytes != nullptr && TemBeforeFrameHeader(bytes, fragment->getLength())) {
            Fail(path, "JPEG fragment " + std::to_string(i) +
                           " has a TEM marker before its frame header, which the JPEG decoder cannot read past");
        }
    }
}

// These syntaxes bypass DCMTK's codecs: the constructor keeps their fragments, and Jpeg2000Words
// decodes them when a frame is asked for.
bool IsJpeg2000(E_TransferSyntax syntax)
{
    return syntax == EXS_JPEG2000LosslessOnly || syntax == EXS_JPEG2000 ||
           syntax == EXS_JPEG2000MulticomponentLosslessOnly || syntax == EXS_JPEG2000Multicomponent;
}

// Palette descriptors are US or SS; the first mapped value takes the pixels' sign.
PaletteTable ReadPaletteTable(DcmDataset& data, const DcmTagKey& descriptor, const DcmTagKey& lut,
                              const DcmTagKey& segmented, bool signedIndex, const std::string& path,
                              const char* colour)
{
    // Reads the three descriptor values, then the data, and accepts the data only if its word
    // count fits the entry count. A segmented table is looked for only once a plain read has
    // failed, to give a more exact message.
    PaletteTable table;
    Uint16 values[3] = {};
    for (unsigned long i = 0; i < 3; ++i) {
        if (data.findAndGetUint16(descriptor, values[i], i).bad()) {
            if (data.tagExists(segmented)) {
                Fail(path, "unsupported DICOM: segmented palette colour lookup tables");
            }
            Fail(path, std::string("unsupported DICOM: PALETTE COLOR without a ") + colour + " lookup table descriptor");
        }
    }
    // 65536 entries do not fit a 16-bit descriptor value, so 0 stands for them.
    table.entries = values[0] == 0 ? 65536 : values[0];
    // With signed pixels the same 16 bits are read as two's complement: 0xFC00 is -1024 instead of
    // 64512.
    table.firstMapped = signedIndex ? static_cast<Sint16>(values[1]) : values[1];
    table.bits = values[2];
    if (table.bits != 8 && table.bits != 16) {
        Fail(path, "unsupported DICOM: palette lookup table of " + std::to_string(table.bits) +
                       " bits per entry (8 or 16 expected)");
    }
    // Points into the dataset's own buffer; the entries are copied into table.values, so the table
    // does not depend on it.
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (data.findAndGetUint16Array(lut, words, &count).bad() || words == nullptr) {
        if (data.tagExists(segmented)) {
            Fail(path, "unsupported DICOM: segmented palette colour lookup tables");
        }
        Fail(path, std::string("unsupported DICOM: PALETTE COLOR without ") + colour + " lookup table data");
    }
    const auto entries = static_cast<unsigned long>(table.entries);
    // The word count alone tells the two storage forms apart: 256 entries of 8 bits may come as
    // 256 words or as 128. An odd count rounds up, so 255 packed entries also take 128 words and
    // the last high byte is unused.
    if (count == entries) {
        // One entry a word, as 16-bit tables are and some 8-bit ones.
        table.values.assign(words, words + count);
    } else if (table.bits == 8 && count == (entries + 1) / 2) {
        // 8-bit entries packed two a word, the first in the low byte.
        for (unsigned long i = 0; i < entries; ++i) {
            // Entry 5 is in word 2, shifted down by 8, so it is the high byte; entry 4 is the low
            // byte of the same word.
            table.values.push_back(static_cast<std::uint16_t>((words[i / 2] >> (8 * (i % 2))) & 0xFF));
        }
    } else {
        Fail(path, std::string("unsupported DICOM: ") + colour + " palette lookup table has " +
                       std::to_string(count) + " words for " + std::to_string(entries) + " entries");
    }
    return table;
}

// Pairs the centre and width at the same index and stops at the first index where either is
// missing, so a surplus centre or width is ignored.
std::vector<NamedWindow> ReadWindows(DcmDataset& data)
{
    std::vector<NamedWindow> windows;
    for (unsigned long i = 0;; ++i) {
        Float64 center = 0.0;
        Float64 width = 0.0;
        if (data.findAndGetFloat64(DCM_WindowCenter, center, i).bad() ||
            data.findAndGetFloat64(DCM_WindowWidth, width, i).bad()) {
            break;
        }
        // A window left out here still uses up its index, so later ones keep their place in the
        // file: if the second of three has width 0, an unnamed third is still "file window 3".
        if (std::isfinite(center) && std::isfinite(width) && width > 0.0) {
            const std::string name = Text(data, DCM_WindowCenterWidthExplanation, i);
            windows.push_back({name.empty() ? (i == 0 ? "file window" : "file window " + std::to_string(i + 1)) : name,
                               center, width});
        }
    }
    return windows;
}

}  // namespace

// What the constructor works out and Frame then reads. pixels and sequence point into file's
// dataset, which owns them, so they are valid only while file lives and its pixel data is left
// alone. After construction exactly one of the two is set, and Frame chooses its path by sequence.
// As State is held by pointer, moving a DicomFile leaves these addresses valid.
struct DicomFile::State {
    std::string path;
    DcmFileFormat file;
    FrameLayout layout;
    std::int32_t frames = 1;
    bool bigEndianWords = false;  // 32-bit samples as two words, the high one first
    std::string compression;      // empty when the pixel data was stored native
    bool hasPalette = false;
    Palette palette;
    std::vector<NamedWindow> windows;
    std::vector<std::string> notes;
    std::shared_ptr<const DicomAttributes> attributes;
    // Native (or decoded by DCMTK) pixel data.
    DcmElement* pixels = nullptr;
    // JPEG 2000: the fragments and the first fragment of each frame.
    DcmPixelSequence* sequence = nullptr;
    // Sequence indices, so the first fragment is 1; one entry for each frame, in frame order.
    std::vector<unsigned long> frameStarts;

    void FindFrameStarts();
    std::vector<std::uint32_t> NativeWords(std::int32_t frameIndex) const;
    std::vector<std::uint32_t> Jpeg2000Words(std::int32_t frameIndex, FrameLayout& layout) const;
};

// Tries the surest source first: a single frame owns all fragments, then the offset table, then
// one fragment per frame, then the codestream markers. Needs sequence and frames to be set.
void DicomFile::State::FindFrameStarts()
{
    // The count includes the offset table item, so fewer than 2 means that there is no fragment at
    // all.
    const unsigned long items = sequence->card();
    if (items < 2) {
        Fail(path, "compressed pixel data has no fragments");
    }
    auto item = [&](unsigned long i) {
        DcmPixelItem* fragment = nullptr;
        sequence->getItem(fragment, i);
        return fragment;
    };
    if (frames == 1) {
        frameStarts = {1};
        return;
    }
    // The Basic Offset Table gives each frame's offset from the first fragment.
    DcmPixelItem* table = item(0);
    // The table is used only if it holds 4 bytes for each frame. An empty one, which DICOM allows,
    // falls through to the other ways.
    Uint8* offsets = nullptr;
    if (table != nullptr && table->getLength() >= 4 * static_cast<std::uint64_t>(frames) &&
        table->getUint8Array(offsets).good() && offsets != nullptr) {
        std::uint64_t position = 0;
        unsigned long i = 1;
        for (std::int32_t f = 0; f < frames; ++f) {
            // Put together byte by byte, least significant first, so the result does not depend on
            // the host's byte order.
            const std::uint64_t offset = std::uint64_t{offsets[4 * f]} | (std::uint64_t{offsets[4 * f + 1]} << 8) |
                                         (std::uint64_t{offsets[4 * f + 2]} << 16) |
                                         (std::uint64_t{offsets[4 * f + 3]} << 24);
            // Each fragment takes its length plus 8 bytes of tag and length field. With fragments
            // of 100 and 60 bytes, offset 108 leads to i = 2. position and i carry over between
            // frames, so an offset smaller than the one before it cannot match and is refused.
            while (i < items && position < offset) {
                position += item(i)->getLength() + 8u;
                ++i;
            }
            if (i >= items || position != offset) {
                Fail(path, "the offset table of the compressed pixel data points between fragments (frame " +
                               std::to_string(f + 1) + ")");
            }
            frameStarts.push_back(i);
        }
        return;
    }
    if (items - 1 == static_cast<unsigned long>(frames)) {
        for (unsigned long i = 1; i < items; ++i) {
            frameStarts.push_back(i);
        }
        return;
    }
    // No offset table and more fragments than frames: a frame begins where a
    // fragment begins with a codestream's first two markers.
    for (unsigned long i = 1; i < items; ++i) {
        Uint8* bytes = nullptr;
        DcmPixelItem* fragment = item(i);
        if (fragment->getLength() >= 4 && fragment->getUint8Array(bytes).good() && bytes != nullptr &&
            bytes[0] == 0xFF && bytes[1] == 0x4F && bytes[2] == 0xFF && bytes[3] == 0x51) {
            frameStarts.push_back(i);
        }
    }
    // Too few or too many starts are both refused, since a wrong split would show parts of one
    // frame as another.
    if (frameStarts.size() != static_cast<std::size_t>(frames)) {
        Fail(path, "cannot tell where each of the " + std::to_string(frames) +
                       " frames begins in the compressed pixel data (no offset table, " +
                       std::to_string(items - 1) + " fragments)");
    }
}

// Copies one frame, counted from 0, out of the pixel data of all frames. There are no bounds
// checks: it relies on the constructor having compared the element's length with the size of all
// frames.
std::vector<std::uint32_t> DicomFile::State::NativeWords(std::int32_t frameIndex) const
{
    const std::int64_t samples = FrameSamples(layout);
    // Counted in samples over the whole element, in 64 bits because frame times samples can pass
    // 32. For 1-bit data it is a bit number, as frames are not padded to bytes: the second frame
    // of a 10 x 3 image starts at bit 30, which is byte 3, bit 6.
    const auto first = static_cast<std::uint64_t>(frameIndex) * static_cast<std::uint64_t>(samples);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(samples));
    if (layout.bitsAllocated <= 8) {
        Uint8* bytes = nullptr;
        if (pixels->getUint8Array(bytes).bad() || bytes == nullptr) {
            Fail(path, "pixel data cannot be read");
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::uint64_t at = first + i;
            // 1-bit frames follow each other bit by bit, the first pixel in the lowest bit.
            words[i] = layout.bitsAllocated == 1 ? (bytes[at / 8] >> (at % 8)) & 1u : bytes[at];
        }
        return words;
    }
    // DCMTK gives 16-bit words in the host's byte order, so 16-bit samples need no swapping and
    // for 32-bit ones only the order of the two words is left to settle.
    Uint16* bytes16 = nullptr;
    if (pixels->getUint16Array(bytes16).bad() || bytes16 == nullptr) {
        Fail(path, "pixel data cannot be read");
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint64_t at = first + i;
        if (layout.bitsAllocated == 16) {
            words[i] = bytes16[at];
        } else {
            // For the words 0x0001 and 0x0002 the sample is 0x00010002 with the high word first
            // and 0x00020001 otherwise.
            const std::uint32_t a = bytes16[2 * at];
            const std::uint32_t b = bytes16[2 * at + 1];
            words[i] = bigEndianWords ? (a << 16) | b : (b << 16) | a;
        }
    }
    return words;
}

// Joins the frame's fragments into one codestream and decodes it. The member layout gives the size
// to expect; frameLayout is the caller's copy and takes the decoded precision, so the shared State
// stays unchanged between frames.
std::vector<std::uint32_t> DicomFile::State::Jpeg2000Words(std::int32_t frameIndex, FrameLayout& frameLayout) const
{
    const unsigned long first = frameStarts[static_cast<std::size_t>(frameIndex)];
    // A frame runs up to the next frame's start, the last one to the end of the sequence: with
    // starts {1, 4} and 6 items, the frames take items 1 to 3 and 4 to 5.
    const unsigned long end = static_cast<std::size_t>(frameIndex) + 1 < frameStarts.size()
                                  ? frameStarts[static_cast<std::size_t>(frameIndex) + 1]
                                  : sequence->card();
    std::vector<unsigned char> codestream;
    for (unsigned long i = first; i < end; ++i) {
        DcmPixelItem* fragment = nullptr;
        Uint8* bytes = nullptr;
        if (sequence->getItem(fragment, i).bad() || fragment == nullptr) {
            Fail(path, "compressed fragment " + std::to_string(i) + " cannot be read");
        }
        // Skipped before the pointer check, as an empty fragment may have no buffer and would then
        // be refused as unreadable.
        if (fragment->getLength() == 0) {
            continue;
        }
        if (fragment->getUint8Array(bytes).bad() || bytes == nullptr) {
            Fail(path, "compressed fragment " + std::to_string(i) + " cannot be read");
        }
        codestream.insert(codestream.end(), bytes, bytes + fragment->getLength());
    }
    Jpeg2000Frame decoded =
        DecodeJpeg2000(codestream, layout.columns, layout.rows, layout.samplesPerPixel, path);
    if (decoded.precision > layout.bitsAllocated) {
        Fail(path, "JPEG 2000 samples of " + std::to_string(decoded.precision) + " bits in a file of " +
                       std::to_string(layout.bitsAllocated) + " bits allocated");
    }
    // The codestream's precision rules; the attributes' sign reads its bit patterns.
    frameLayout.bitsStored = decoded.precision;
    // The decoded words hold their value in the lowest bits: a precision of 12 gives high bit 11,
    // whatever High Bit the file states.
    frameLayout.highBit = decoded.precision - 1;
    frameLayout.planar = false;
    // The move is needed: a member of a local object is not moved implicitly on return, so the
    // whole frame would be copied.
    return std::move(decoded.words);
}

// The order of the steps matters: limits are checked before DCMTK allocates, and the layout is
// read only after decoding has settled it.
DicomFile::DicomFile(const std::string& path) : state_(std::make_unique<State>())
{
    static CodecRegistration registration;
    State& s = *state_;
    s.path = path;

    const DicomPrescan prescan = PrescanDicom(path, kInflatedLimit.most, kItemLimit.most);
    // The prescan stops soon after passing a limit, so its count is not the full total; the
    // message is therefore given the limit and not the count.
    if (prescan.inflatedBytes > kInflatedLimit.most) {
        Fail(path, OverLimit(kInflatedLimit, kInflatedLimit.most, true));
    }
    if (prescan.items > kItemLimit.most) {
        Fail(path, OverLimit(kItemLimit, kItemLimit.most, true));
    }
    OFCondition status = s.file.loadFile(OFFilename(FilePath(path).c_str()));
    if (status.bad()) {
        Fail(path, std::string("not a DICOM, binary PGM or PPM file (") + status.text() + ")");
    }
    DcmDataset& data = *s.file.getDataset();
    s.attributes = std::make_shared<const DicomAttributes>(ReadDicomAttributes(data));
    if (s.attributes->hasPixelData) {
        // Before any decoder makes buffers of the sizes the header claims.
        const std::string problem = SizeProblem(*s.attributes);
        if (!problem.empty()) {
            Fail(path, "unsupported DICOM: " + problem);
        }
    }

    const E_TransferSyntax original = data.getOriginalXfer();
    const DcmXfer originalXfer(original);
    const bool jpeg2000 = IsJpeg2000(original);
    if (!data.tagExists(DCM_PixelData)) {
        if (data.tagExists(DCM_FloatPixelData) || data.tagExists(DCM_DoubleFloatPixelData)) {
            Fail(path, "unsupported DICOM: floating point pixel data");
        }
        Fail(path, "unsupported DICOM: no pixel data (not an image)");
    }
    if (original == EXS_Unknown) {
        const std::string uid = Text(*s.file.getMetaInfo(), DCM_TransferSyntaxUID);
        Fail(path, "unsupported DICOM: unknown transfer syntax" + (uid.empty() ? std::string() : " " + uid));
    }
    // Read before decoding, so that a change made by the decoder can be noticed and reported
    // further down.
    const std::string storedPhotometric = Text(data, DCM_PhotometricInterpretation);
    s.frames = ReadFrameCount(data, path);
    if (originalXfer.isEncapsulated()) {
        s.compression = originalXfer.getXferName();
        if (!jpeg2000) {
            // Only the remaining JPEG syntaxes get the marker check; RLE and JPEG-LS data do not
            // go through the JPEG decoder.
            if (original != EXS_RLELossless && original != EXS_JPEGLSLossless && original != EXS_JPEGLSLossy) {
                CheckJpegFragments(data, original, path);
            }
            status = data.chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
            // canWriteXfer confirms that an uncompressed form of the dataset can really be had, in
            // addition to the status returned.
            if (status.bad() || !data.canWriteXfer(EXS_LittleEndianExplicit)) {
                Fail(path, std::string("unsupported DICOM: compressed transfer syntax ") + originalXfer.getXferName() +
                               " (" + originalXfer.getXferID() + ") cannot be decoded: no decoder for it");
            }
        }
    } else {
        // Stays false for decoded data, which was asked for as little endian.
        s.bigEndianWords = originalXfer.getByteOrder() == EBO_BigEndian;
    }


    // Read after DCMTK's decoders, which may have changed the photometric
    // interpretation (YBR JPEG to RGB) and the planar configuration.
    FrameLayout& layout = s.layout;
    layout.rows = static_cast<std::int32_t>(Unsigned(data, DCM_Rows, 0, true, path, "Rows"));
    layout.columns = static_cast<std::int32_t>(Unsigned(data, DCM_Columns, 0, true, path, "Columns"));
    layout.samplesPerPixel = static_cast<int>(Unsigned(data, DCM_SamplesPerPixel, 1, false, path, ""));
    layout.bitsAllocated = static_cast<int>(Unsigned(data, DCM_BitsAllocated, 0, true, path, "Bits Allocated"));
    // Without Bits Stored all allocated bits count, and without High Bit the stored bits are taken
    // to start at bit 0: 12 stored bits give 11. Bits Stored of 0 gives -1, which the signed type
    // carries on to CheckFrameLayout.
    layout.bitsStored = static_cast<int>(Unsigned(data, DCM_BitsStored, layout.bitsAllocated, false, path, ""));
    layout.highBit = static_cast<int>(Unsigned(data, DCM_HighBit, layout.bitsStored - 1, false, path, ""));
    layout.isSigned = Unsigned(data, DCM_PixelRepresentation, 0, false, path, "") != 0;
    layout.planar = Unsigned(data, DCM_PlanarConfiguration, 0, false, path, "") != 0;
    layout.photometric = Text(data, DCM_PhotometricInterpretation);
    if (layout.photometric.empty()) {
        Fail(path, "unsupported DICOM: no photometric interpretation");
    }
    if (layout.photometric != storedPhotometric && !storedPhotometric.empty()) {
        s.notes.push_back(storedPhotometric + " converted to " + layout.photometric + " by the decoder");
    }
    // CheckFrameLayout takes these two names as RGB, which holds only where the JPEG 2000 decoder
    // has undone the transform, so they have to be stopped here for other data.
    if (!jpeg2000 && (layout.photometric == "YBR_RCT" || layout.photometric == "YBR_ICT")) {
        Fail(path, "unsupported DICOM: " + layout.photometric + " outside a JPEG 2000 codestream");
    }
    // FrameSamples then counts three samples a pixel instead of two. The change is made in State,
    // so descriptions also say YBR_FULL.
    if (jpeg2000 && layout.photometric == "YBR_FULL_422") {
        // The codec hands over every pixel's chrominance.
        layout.photometric = "YBR_FULL";
    }

    // Comes before the size arithmetic below, which uses rows, columns and bits allocated as they
    // stand.
    CheckFrameLayout(layout, path);

    const std::int32_t frames = s.frames;

    DcmElement* element = nullptr;
    if (data.findAndGetElement(DCM_PixelData, element).bad() || element == nullptr) {
        Fail(path, "unsupported DICOM: no pixel data");
    }
    if (jpeg2000) {
        auto* pixelData = dynamic_cast<DcmPixelData*>(element);
        const DcmRepresentationParameter* parameter = nullptr;
        if (pixelData == nullptr ||
            pixelData->getEncapsulatedRepresentation(original, parameter, s.sequence).bad() || s.sequence == nullptr) {
            Fail(path, "compressed pixel data cannot be read");
        }
        s.FindFrameStarts();
    } else {
        s.pixels = element;
        // Covers all frames at once, in 64 bits. One-bit data is rounded up over the whole element
        // and not per frame: 3 frames of 10 x 10 need 300 bits, so 38 bytes. Extra bytes at the
        // end are accepted.
        const std::uint64_t samples = static_cast<std::uint64_t>(FrameSamples(layout)) * static_cast<Uint32>(frames);
        const std::uint64_t needed =
            layout.bitsAllocated == 1 ? (samples + 7) / 8 : samples * static_cast<std::uint64_t>(layout.bitsAllocated / 8);
        const std::uint64_t length = element->getLength();
        if (length < needed) {
            Fail(path, "pixel data is truncated: " + std::to_string(needed) + " bytes expected for " +
                           std::to_string(frames) + (frames == 1 ? " frame, " : " frames, ") + std::to_string(length) +
                           " found");
        }
    }

    if (layout.photometric == "PALETTE COLOR") {
        s.hasPalette = true;
        s.palette.red = ReadPaletteTable(data, DCM_RedPaletteColorLookupTableDescriptor,
                                         DCM_RedPaletteColorLookupTableData,
                                         DCM_SegmentedRedPaletteColorLookupTableData, layout.isSigned, path, "red");
        s.palette.green = ReadPaletteTable(data, DCM_GreenPaletteColorLookupTableDescriptor,
                                           DCM_GreenPaletteColorLookupTableData,
                                           DCM_SegmentedGreenPaletteColorLookupTableData, layout.isSigned, path,
                                           "green");
        s.palette.blue = ReadPaletteTable(data, DCM_BluePaletteColorLookupTableDescriptor,
                                          DCM_BluePaletteColorLookupTableData,
                                          DCM_SegmentedBluePaletteColorLookupTableData, layout.isSigned, path, "blue");
    }

    Float64 slope = 1.0;
    Float64 intercept = 0.0;
    // A slope of 0 would map every stored value to the intercept, so it is treated like a missing
    // or non-finite one and becomes 1.
    if (data.findAndGetFloat64(DCM_RescaleSlope, slope).bad() || !std::isfinite(slope) || slope == 0.0) {
        slope = 1.0;
        // A dose grid gives its scaling instead: real values are then in Gy.
        Float64 scaling = 0.0;
        // Used only when Rescale Slope is absent altogether; one that is present but unusable
        // leaves the slope at 1.
        if (!data.tagExists(DCM_RescaleSlope) && data.findAndGetFloat64(DCM_DoseGridScaling, scaling).good() &&
            std::isfinite(scaling) && scaling > 0.0) {
            slope = scaling;
            s.notes.push_back("Dose Grid Scaling as rescale slope");
        }
    }
    // Judged apart from the slope, so a valid intercept is kept even when the slope was replaced.
    if (data.findAndGetFloat64(DCM_RescaleIntercept, intercept).bad() || !std::isfinite(intercept)) {
        intercept = 0.0;
    }
    layout.rescaleSlope = slope;
    layout.rescaleIntercept = intercept;
    s.windows = ReadWindows(data);
}

// Defaulted here, where State is a complete type, because the smart pointer that owns it needs
// that to delete it. A moved-from DicomFile has no State left and may only be destroyed or
// assigned to.
DicomFile::~DicomFile() = default;
DicomFile::DicomFile(DicomFile&&) noexcept = default;
DicomFile& DicomFile::operator=(DicomFile&&) noexcept = default;

std::int32_t DicomFile::FrameCount() const
{
    return state_->frames;
}

// Frame puts the same shared object into each image, so the attributes outlive the DicomFile if an
// image still holds them.
const std::shared_ptr<const DicomAttributes>& DicomFile::Attributes() const
{
    return state_->attributes;
}

// Frames are numbered from 1 here and from 0 in the State methods, hence the frame - 1 in the
// calls.
SourceImage DicomFile::Frame(std::int32_t frame) const
{
    const State& s = *state_;
    if (frame < 1 || frame > s.frames) {
        Fail(s.path, "frame " + std::to_string(frame) + " requested, the file has " + std::to_string(s.frames));
    }
    // A copy, because Jpeg2000Words overwrites bits stored, high bit and planar for this frame.
    FrameLayout layout = s.layout;
    const std::vector<std::uint32_t> words =
        s.sequence != nullptr ? s.Jpeg2000Words(frame - 1, layout) : s.NativeWords(frame - 1);
    SourceImage image = ConvertFrame(layout, words, s.hasPalette ? &s.palette : nullptr, s.path);
    image.windows = s.windows;
    image.frame = frame;
    image.frameCount = s.frames;
    image.attributes = s.attributes;
    // Put in front because the notes tell of steps taken at loading, before ConvertFrame did its
    // own.
    image.conversions.insert(image.conversions.begin(), s.notes.begin(), s.notes.end());

    // The bit depth comes from the frame's own layout, so JPEG 2000 shows the codestream's
    // precision. A result may read "DICOM MONOCHROME2 512x512 12-bit signed, frame 2 of 10",
    // followed by the conversions.
    std::string text = "DICOM " + s.layout.photometric + " " + std::to_string(layout.columns) + "x" +
                       std::to_string(layout.rows) + " " + std::to_string(layout.bitsStored) + "-bit";
    if (s.layout.samplesPerPixel == 1 && s.layout.photometric != "PALETTE COLOR") {
        text += layout.isSigned ? " signed" : " unsigned";
    }
    if (!s.compression.empty()) {
        text += ", " + s.compression;
    }
    if (s.frames > 1) {
        text += ", frame " + std::to_string(frame) + " of " + std::to_string(s.frames);
    }
    for (const std::string& conversion : image.conversions) {
        text += ", " + conversion;
    }
    image.description = text;
    return image;
}

}  // namespace zyp_display
