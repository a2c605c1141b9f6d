/*
 * Decodes one JPEG 2000 frame held in memory into samples interleaved by pixel. DecodeJpeg2000
 * picks the OpenJPEG codec from the leading bytes and feeds it through Read, Skip and Seek, which
 * share one Reader as their cursor. The header is read first, so that size, component count and
 * precision are checked before any sample is decoded. KeepMessage collects the library's error
 * text for the ToolError that ends a failed decode.
 */
#include "reading/jpeg2000_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <openjpeg.h>

#include "reading/read_limits.h"
#include "tool_error.h"

namespace zyp_display {
namespace {

// The decoder reads from the bytes in memory.
struct Reader {
    const std::vector<unsigned char>* bytes = nullptr;
    // Stays within 0 and bytes->size(): Skip clamps to that range and Seek refuses what lies
    // outside it. Read relies on this, as its unsigned subtraction would wrap otherwise.
    std::size_t position = 0;
};

// OpenJPEG takes (OPJ_SIZE_T)-1 as the end of the stream, so that is returned once nothing is
// left. A short read is normal: with 10 bytes left, a request for 4096 returns 10 and the next
// call reports the end.
OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* reader = static_cast<Reader*>(user);
    const std::size_t left = reader->bytes->size() - reader->position;
    if (left == 0) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    const std::size_t n = std::min<std::size_t>(count, left);
    std::memcpy(buffer, reader->bytes->data() + reader->position, n);
    reader->position += n;
    return n;
}

// Returns the distance really moved, which may be less than asked: at position 90 of 100 bytes, a
// skip of 25 moves 10. A negative count moves back, at most to the start.
OPJ_OFF_T Skip(OPJ_OFF_T count, void* user)
{
    auto* reader = static_cast<Reader*>(user);
    const auto size = static_cast<OPJ_OFF_T>(reader->bytes->size());
    const OPJ_OFF_T target = std::clamp<OPJ_OFF_T>(static_cast<OPJ_OFF_T>(reader->position) + count, 0, size);
    const OPJ_OFF_T moved = target - static_cast<OPJ_OFF_T>(reader->position);
    reader->position = static_cast<std::size_t>(target);
    return moved;
}

OPJ_BOOL Seek(OPJ_OFF_T offset, void* user)
{
    auto* reader = static_cast<Reader*>(user);
    // An offset equal to the size is accepted; the next Read then reports the end.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > reader->bytes->size()) {
        return OPJ_FALSE;
    }
    reader->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

// Keeps the first message that has text and ignores later ones. Trailing newlines and spaces are
// stripped so the text fits into a one-line error.
void KeepMessage(const char* message, void* user)
{
    auto* text = static_cast<std::string*>(user);
    if (text->empty() && message != nullptr) {
        *text = message;
        while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) {
            text->pop_back();
        }
    }
}

void Ignore(const char*, void*) {}

// These deleters let unique_ptr release the OpenJPEG objects on every path out of DecodeJpeg2000,
// including the throws.
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

}  // namespace

Jpeg2000Frame DecodeJpeg2000(const std::vector<unsigned char>& bytes, std::int32_t width, std::int32_t height,
                             int components, const std::string& path)
{
    // Always throws, so the code after each call may rely on the condition it tested.
    auto fail = [&](const std::string& what) {
        throw ToolError(ExitCode::BadInput, path + ": JPEG 2000 " + what);
    };
    static const unsigned char kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '};
    // A JP2 file opens with a signature box, whose length and type are the eight bytes compared
    // here. A raw codestream opens with the marker FF 4F instead, and the two need different
    // codecs.
    const bool jp2 = bytes.size() >= sizeof(kJp2Signature) &&
                     std::memcmp(bytes.data(), kJp2Signature, sizeof(kJp2Signature)) == 0;
    if (!jp2 && (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0x4F)) {
        fail("frame does not start with a codestream or a JP2 signature");
    }

    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec) {
        fail("decoder cannot be created");
    }
    std::string error;
    opj_set_error_handler(codec.get(), KeepMessage, &error);
    opj_set_warning_handler(codec.get(), Ignore, nullptr);
    opj_set_info_handler(codec.get(), Ignore, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) {
        fail("decoder cannot be set up: " + error);
    }

    Reader reader{&bytes, 0};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream) {
        fail("decoder stream cannot be created");
    }
    // No free function is passed because the stream does not own the reader, a local declared
    // before the stream and so destroyed after it.
    opj_stream_set_user_data(stream.get(), &reader, nullptr);
    // OpenJPEG works out how many bytes remain from this length, which the callbacks do not tell
    // it.
    opj_stream_set_user_data_length(stream.get(), bytes.size());
    opj_stream_set_read_function(stream.get(), Read);
    opj_stream_set_skip_function(stream.get(), Skip);
    opj_stream_set_seek_function(stream.get(), Seek);

    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header)) {
        // No unique_ptr holds the header yet, so it is released by hand before the throw.
        // opj_image_destroy accepts null.
        opj_image_destroy(header);
        fail("header cannot be read: " + (error.empty() ? std::string("malformed codestream") : error));
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    // The corners are unsigned 32-bit values and the origin need not be 0. Widening first keeps
    // the difference from wrapping: x0 = 10 with x1 = 5 gives -5, which cannot pass for a huge
    // width.
    const std::int64_t imageWidth = std::int64_t{image->x1} - image->x0;
    const std::int64_t imageHeight = std::int64_t{image->y1} - image->y0;
    // Checked before decoding, so a header cannot make the decoder allocate
    // more than the DICOM attributes announce, nor those more than the limit.
    const std::uint64_t samples = static_cast<std::uint64_t>(std::max(width, 0)) *
                                  static_cast<std::uint64_t>(std::max(height, 0)) *
                                  static_cast<std::uint64_t>(std::max(components, 0));
    if (samples > kFrameSamplesLimit.most) {
        throw ToolError(ExitCode::BadInput, path + ": " + OverLimit(kFrameSamplesLimit, samples));
    }
    if (imageWidth != width || imageHeight != height || static_cast<int>(image->numcomps) != components) {
        fail("codestream holds " + std::to_string(imageWidth) + " x " + std::to_string(imageHeight) + " pixels of " +
             std::to_string(image->numcomps) + " components; the DICOM attributes say " + std::to_string(width) +
             " x " + std::to_string(height) + " of " + std::to_string(components));
    }
    // One mask, one precision and one sign flag serve the whole frame below, so every component
    // must match the first. A subsampled component would hold fewer samples than the frame has
    // pixels.
    for (OPJ_UINT32 k = 0; k < image->numcomps; ++k) {
        const opj_image_comp_t& c = image->comps[k];
        if (c.dx != 1 || c.dy != 1) {
            fail("component " + std::to_string(k) + " is subsampled (" + std::to_string(c.dx) + " x " +
                 std::to_string(c.dy) + "), which is not supported");
        }
        if (c.prec < 1 || c.prec > 16 || c.prec != image->comps[0].prec || c.sgnd != image->comps[0].sgnd) {
            fail("components of " + std::to_string(c.prec) + " bits (supported: 1 to 16, alike in every component)");
        }
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        fail("frame cannot be decoded: " + (error.empty() ? std::string("malformed codestream") : error));
    }

    Jpeg2000Frame frame;
    frame.width = width;
    frame.height = height;
    frame.components = components;
    frame.precision = static_cast<int>(image->comps[0].prec);
    frame.isSigned = image->comps[0].sgnd != 0;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Precision is at most 16 here, so the shift is defined; 12 bits give 0xFFF.
    const std::uint32_t mask = (std::uint32_t{1} << frame.precision) - 1;
    frame.words.resize(pixels * static_cast<std::size_t>(components));
    for (int k = 0; k < components; ++k) {
        const opj_image_comp_t& c = image->comps[k];
        // The copy below reads one sample per pixel, so a missing or smaller plane has to stop
        // here.
        if (c.data == nullptr || std::int64_t{c.w} * c.h != static_cast<std::int64_t>(pixels)) {
            fail("component " + std::to_string(k) + " was not decoded whole");
        }
        // Masking drops the sign extension: -1 at 12 bits becomes 4095. With three components,
        // pixel 2 of component 1 lands in word 2 * 3 + 1 = 7.
        for (std::size_t i = 0; i < pixels; ++i) {
            frame.words[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(k)] =
                static_cast<std::uint32_t>(c.data[i]) & mask;
        }
    }
    return frame;
}

}  // namespace zyp_display
