#include "dicom_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dctk.h>

namespace display_test {

// Assumes samples that fill their allocated bits: 16 gives 16 bits stored and high bit 15. For 12
// bits in 16 the caller lowers these afterwards to 12 and 11.
DicomLayout MakeLayout(std::int32_t columns, std::int32_t rows, const std::string& photometric, int samplesPerPixel,
                       int bits)
{
    DicomLayout layout;
    layout.columns = columns;
    layout.rows = rows;
    layout.photometric = photometric;
    layout.samplesPerPixel = samplesPerPixel;
    layout.bitsAllocated = bits;
    layout.bitsStored = bits;
    layout.highBit = bits - 1;
    return layout;
}

bool WriteDicom(const std::string& path, const DicomLayout& layout)
{
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    char uid[100];
    bool ok = data->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage).good();
    ok = ok && data->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT))
                   .good();
    ok = ok && data->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(layout.rows)).good();
    ok = ok && data->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(layout.columns)).good();
    ok = ok && data->putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(layout.samplesPerPixel)).good();
    ok = ok && data->putAndInsertString(DCM_PhotometricInterpretation, layout.photometric.c_str()).good();
    ok = ok && data->putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(layout.bitsAllocated)).good();
    ok = ok && data->putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(layout.bitsStored)).good();
    ok = ok && data->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(layout.highBit)).good();
    ok = ok && data->putAndInsertUint16(DCM_PixelRepresentation, static_cast<Uint16>(layout.pixelRepresentation)).good();
    if (layout.samplesPerPixel == 3) {
        ok = ok && data->putAndInsertUint16(DCM_PlanarConfiguration, static_cast<Uint16>(layout.planarConfiguration))
                       .good();
    }
    if (!layout.framesText.empty()) {
        ok = ok && data->putAndInsertString(DCM_NumberOfFrames, layout.framesText.c_str()).good();
    } else if (layout.frames > 1) {
        ok = ok && data->putAndInsertString(DCM_NumberOfFrames, std::to_string(layout.frames).c_str()).good();
    }
    const std::pair<DcmTagKey, const std::string*> texts[] = {
        {DCM_RescaleSlope, &layout.rescaleSlope},
        {DCM_RescaleIntercept, &layout.rescaleIntercept},
        {DCM_WindowCenter, &layout.windowCenter},
        {DCM_WindowWidth, &layout.windowWidth},
    };
    for (const auto& [tag, text] : texts) {
        if (!text->empty()) {
            ok = ok && data->putAndInsertString(tag, text->c_str()).good();
        }
    }
    for (const auto& [tag, value] : layout.attributes) {
        const DcmTagKey key(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
        ok = ok && data->putAndInsertString(key, value.c_str()).good();
    }
    if (!layout.paletteDescriptor.empty()) {
        const DcmTagKey descriptors[3] = {DCM_RedPaletteColorLookupTableDescriptor,
                                          DCM_GreenPaletteColorLookupTableDescriptor,
                                          DCM_BluePaletteColorLookupTableDescriptor};
        const DcmTagKey tables[3] = {DCM_RedPaletteColorLookupTableData, DCM_GreenPaletteColorLookupTableData,
                                     DCM_BluePaletteColorLookupTableData};
        for (int k = 0; k < 3; ++k) {
            // US or SS by the dictionary: say which.
            auto* descriptor = new DcmUnsignedShort(DcmTag(descriptors[k], EVR_US));
            ok = ok && descriptor->putUint16Array(layout.paletteDescriptor.data(),
                                                  static_cast<unsigned long>(layout.paletteDescriptor.size()))
                           .good();
            ok = ok && data->insert(descriptor, true).good();
            ok = ok && data->putAndInsertUint16Array(tables[k], layout.paletteData[k].data(),
                                                     static_cast<unsigned long>(layout.paletteData[k].size()))
                           .good();
        }
    }
    if (!ok) {
        return false;
    }
    if (layout.floatPixels) {
        const std::vector<Float32> values(static_cast<std::size_t>(layout.rows) * layout.columns, 1.5f);
        return data->putAndInsertFloat32Array(DCM_FloatPixelData, values.data(), static_cast<unsigned long>(values.size()))
                   .good() &&
               file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
    }
    if (!layout.codestreams.empty()) {
        const E_TransferSyntax syntax =
            layout.rleFragments ? EXS_RLELossless : (layout.lossy ? EXS_JPEG2000 : EXS_JPEG2000LosslessOnly);
        auto* pixels = new DcmPixelData(DCM_PixelData);
        auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
        sequence->insert(new DcmPixelItem(DCM_PixelItemTag));  // empty offset table
        for (const std::vector<std::uint8_t>& codestream : layout.codestreams) {
            // Fragments have even lengths; the cut falls on an even byte.
            const std::size_t cut = layout.split ? codestream.size() / 4 * 2 : codestream.size();
            for (const auto& [from, to] : {std::pair{std::size_t{0}, cut}, std::pair{cut, codestream.size()}}) {
                if (to > from) {
                    std::vector<std::uint8_t> part(codestream.begin() + static_cast<std::ptrdiff_t>(from),
                                                   codestream.begin() + static_cast<std::ptrdiff_t>(to));
                    part.resize((part.size() + 1) / 2 * 2, 0);
                    auto* fragment = new DcmPixelItem(DCM_PixelItemTag);
                    fragment->putUint8Array(part.data(), static_cast<Uint32>(part.size()));
                    sequence->insert(fragment);
                }
            }
        }
        pixels->putOriginalRepresentation(syntax, nullptr, sequence);
        data->insert(pixels);
        return file.saveFile(path.c_str(), syntax).good();
    }

    if (layout.jpeg2000) {
        auto* pixels = new DcmPixelData(DCM_PixelData);
        auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
        sequence->insert(new DcmPixelItem(DCM_PixelItemTag));  // empty offset table
        auto* fragment = new DcmPixelItem(DCM_PixelItemTag);
        const Uint8 junk[16] = {0xFF, 0x4F, 0xFF, 0x51, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        fragment->putUint8Array(junk, sizeof(junk));
        sequence->insert(fragment);
        pixels->putOriginalRepresentation(EXS_JPEG2000LosslessOnly, nullptr, sequence);
        data->insert(pixels);
        return file.saveFile(path.c_str(), EXS_JPEG2000LosslessOnly).good();
    }
    if (layout.bitsAllocated == 32) {
        // Little endian: the low word of each sample first.
        std::vector<Uint16> halves;
        for (std::uint32_t value : layout.longs) {
            halves.push_back(static_cast<Uint16>(value & 0xFFFF));
            halves.push_back(static_cast<Uint16>(value >> 16));
        }
        ok = data->putAndInsertUint16Array(DCM_PixelData, halves.data(), static_cast<unsigned long>(halves.size()))
                 .good();
    } else if (layout.bitsAllocated == 16) {
        ok = data->putAndInsertUint16Array(DCM_PixelData, layout.words.data(), static_cast<unsigned long>(layout.words.size()))
                 .good();
    } else {
        ok = data->putAndInsertUint8Array(DCM_PixelData, layout.bytes.data(), static_cast<unsigned long>(layout.bytes.size()))
                 .good();
    }
    if (ok && layout.rle) {
        DcmRLEEncoderRegistration::registerCodecs();
        ok = data->chooseRepresentation(EXS_RLELossless, nullptr).good() && data->canWriteXfer(EXS_RLELossless);
        return ok && file.saveFile(path.c_str(), EXS_RLELossless).good();
    }
    return ok && file.saveFile(path.c_str(), layout.deflated ? EXS_DeflatedLittleEndianExplicit : EXS_LittleEndianExplicit)
                     .good();
}

bool WriteDeflateBomb(const std::string& path, std::uint32_t inflatedBytes)
{
    // DCMTK writes the meta information and the attributes; the Pixel Data
    // element is appended to the inflated data set and all of it deflated again.
    const std::string small = path + ".small";
    DicomLayout layout = MakeLayout(32, 32, "MONOCHROME2", 1, 8);
    layout.deflated = true;
    if (!WriteDicom(small, layout)) {
        return false;
    }
    std::ifstream in(small, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(small.c_str());
    // (0002,0000) UL, the meta information's first element, gives its length.
    if (file.size() < 144) {
        return false;
    }
    const std::size_t metaEnd = 144 + (file[140] | file[141] << 8 | file[142] << 16 | std::size_t{file[143]} << 24);
    if (metaEnd > file.size()) {
        return false;
    }
    std::vector<unsigned char> dataset(1 << 16);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return false;
    }
    z.next_in = file.data() + metaEnd;
    z.avail_in = static_cast<uInt>(file.size() - metaEnd);
    z.next_out = dataset.data();
    z.avail_out = static_cast<uInt>(dataset.size());
    const int inflated = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (inflated != Z_STREAM_END) {
        return false;
    }
    // Shrunk by erasing: a resize here makes GCC's sanitizer build warn of a huge fill.
    dataset.erase(dataset.begin() + static_cast<std::ptrdiff_t>(z.total_out), dataset.end());
    // The image has no Pixel Data, so it is the last element.
    const unsigned char header[] = {0xE0, 0x7F, 0x10, 0x00, 'O', 'B', 0, 0,
                                    static_cast<unsigned char>(inflatedBytes), static_cast<unsigned char>(inflatedBytes >> 8),
                                    static_cast<unsigned char>(inflatedBytes >> 16),
                                    static_cast<unsigned char>(inflatedBytes >> 24)};
    dataset.insert(dataset.end(), header, header + sizeof header);

    // After a full flush the compressor starts afresh, so every further MiB of
    // zeros compresses to the same bytes: compressed once, written many times.
    z_stream d{};
    if (deflateInit2(&d, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    std::vector<unsigned char> out(1 << 20);
    auto squeeze = [&](const unsigned char* bytes, std::size_t count, int flush) {
        std::vector<unsigned char> result;
        d.next_in = const_cast<unsigned char*>(bytes);
        d.avail_in = static_cast<uInt>(count);
        do {
            d.next_out = out.data();
            d.avail_out = static_cast<uInt>(out.size());
            deflate(&d, flush);
            result.insert(result.end(), out.data(), out.data() + (out.size() - d.avail_out));
        } while (d.avail_out == 0);
        return result;
    };
    const std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> body = squeeze(dataset.data(), dataset.size(), Z_FULL_FLUSH);
    const std::vector<unsigned char> mebibyte = squeeze(zeros.data(), zeros.size(), Z_FULL_FLUSH);
    const std::uint32_t rest = inflatedBytes % zeros.size();
    std::vector<unsigned char> tail = squeeze(zeros.data(), rest, Z_FINISH);
    deflateEnd(&d);

    std::ofstream outFile(path, std::ios::binary);
    outFile.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(metaEnd));
    outFile.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    for (std::uint32_t i = 0; i < inflatedBytes / zeros.size(); ++i) {
        outFile.write(reinterpret_cast<const char*>(mebibyte.data()), static_cast<std::streamsize>(mebibyte.size()));
    }
    outFile.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    return static_cast<bool>(outFile);
}

}  // namespace display_test
