// Writes the seed corpora of the image reader targets: DICOM files of every
// kind the readers know, written by the display tests' writer, re-encoded by
// DCMTK's JPEG and JPEG-LS encoders, and those of a folder of other software's
// files (Debian's python3-pydicom test files); each sorted to the target of
// its family, in the input format of the targets. And PGM and PPM files.
// Usage: reader_fuzz_seeds <folder> [folder of .dcm files]; makes <folder>/<target>/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include "dicom_syntaxes.h"
#include "display/dicom_writer.h"

namespace fs = std::filesystem;
using display_test::DicomLayout;
using display_test::MakeLayout;

namespace {

// Reads the whole file into memory. A file that can't be opened gives an empty vector, just as an
// empty file does, and DatasetBytes relies on that to report both as failure.
std::vector<unsigned char> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A seed is one syntax byte followed by the data set, which is how FuzzDicom takes its input
// apart. The byte is an index into the target's syntax table, so a seed is tied to the order of
// that table. A second seed with the same target and name replaces the first.
void WriteSeed(const fs::path& folder, const std::string& target, const std::string& name, int syntax,
               const std::vector<unsigned char>& dataset)
{
    fs::create_directories(folder / target);
    std::ofstream out(folder / target / name, std::ios::binary);
    out.put(static_cast<char>(syntax));
    out.write(reinterpret_cast<const char*>(dataset.data()), static_cast<std::streamsize>(dataset.size()));
}

// The data set alone, in the syntax given.
bool DatasetBytes(DcmDataset& data, E_TransferSyntax syntax, const fs::path& scratch, std::vector<unsigned char>& out)
{
    // DcmDataset::saveFile writes no preamble or meta header, which matters because FuzzDicom puts
    // its own in front. The scratch file is overwritten by the next call, so its bytes are read
    // back at once.
    if (data.saveFile(scratch.c_str(), syntax).bad()) {
        return false;
    }
    out = ReadBytes(scratch);
    return !out.empty();
}

// Monochrome of one frame and 8 or 16 bits: the plain native paths.
std::string NativeFamily(DcmDataset& data)
{
    // Missing attributes still lead to a family: an absent photometric interpretation compares as
    // not monochrome and goes to dicom_colour, while an absent frame count is never above 1.
    OFString photometric;
    data.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    Sint32 frames = 1;
    data.findAndGetSint32(DCM_NumberOfFrames, frames);
    Uint16 bits = 0;
    data.findAndGetUint16(DCM_BitsAllocated, bits);
    // Ten characters cover both MONOCHROME1 and MONOCHROME2. This test comes first, so a colour
    // image of several frames goes to dicom_colour and not to dicom_multiframe.
    if (photometric.compare(0, 10, "MONOCHROME") != 0) {
        return "dicom_colour";
    }
    // The whole || chain is the condition of the ?: operator. One frame of 16 bits gives
    // dicom_native; three frames of 16 bits, or one frame of 1 or 32 bits, give dicom_multiframe.
    return frames > 1 || bits == 1 || bits == 32 ? "dicom_multiframe" : "dicom_native";
}

// Sorts one file into its target; false when it is not DICOM.
bool AddFile(const fs::path& file, const fs::path& folder, const std::string& name)
{
    DcmFileFormat format;
    if (format.loadFile(file.c_str()).bad()) {
        return false;
    }
    DcmDataset& data = *format.getDataset();
    // The syntax the file was read in decides the branch below: compressed pixel data keeps its
    // syntax, deflated data is saved uncompressed, and native data is saved in three encodings.
    const E_TransferSyntax original = data.getOriginalXfer();
    const std::string uid = DcmXfer(original).getXferID();
    // One scratch file in the output folder serves all calls; main removes it at the end.
    const fs::path scratch = folder / ".dataset";
    std::vector<unsigned char> bytes;
    // Each target is paired with the table its index is looked up in. The target must pass the
    // same table to FuzzDicom, or the seed's first byte would select another syntax.
    const struct {
        const char* target;
        std::span<const std::string_view> syntaxes;
    } encapsulated[] = {{"dicom_rle", zyp_fuzz::kRleSyntaxes},
                        {"dicom_jpeg", zyp_fuzz::kJpegSyntaxes},
                        {"dicom_jpeg2000", zyp_fuzz::kJpeg2000Syntaxes}};
    for (const auto& family : encapsulated) {
        const int index = zyp_fuzz::SyntaxIndex(family.syntaxes, uid);
        if (index >= 0) {
            // Saving in the original syntax keeps the compressed fragments as they are. A decoded
            // data set would miss the decoder paths this family is for.
            if (DatasetBytes(data, original, scratch, bytes)) {
                WriteSeed(folder, family.target, name, index, bytes);
            }
            // The file belongs to this family even if it couldn't be saved, so it must not fall
            // through to the native branch.
            return true;
        }
    }
    if (zyp_fuzz::SyntaxIndex(zyp_fuzz::kDeflateSyntaxes, uid) >= 0) {
        // Saved as plain explicit little endian, because the deflating mode of FuzzDicom
        // compresses the body itself. Bytes that were already deflated would be deflated twice.
        if (DatasetBytes(data, EXS_LittleEndianExplicit, scratch, bytes)) {
            WriteSeed(folder, "dicom_deflate", name, 0, bytes);
        }
        return true;
    }
    // A syntax in none of the tables yields no seed, yet the file still counts as DICOM in the
    // result.
    if (zyp_fuzz::SyntaxIndex(zyp_fuzz::kNativeSyntaxes, uid) < 0) {
        return true;
    }
    // Native files in each byte order and VR encoding.
    const std::string family = NativeFamily(data);
    // The position in this array becomes both the name suffix and the syntax byte, so the order
    // has to agree with the native syntax table: "x-2" is big endian and begins with byte 2.
    const E_TransferSyntax syntaxes[] = {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit};
    for (int i = 0; i < 3; ++i) {
        if (DatasetBytes(data, syntaxes[i], scratch, bytes)) {
            WriteSeed(folder, family, name + "-" + std::to_string(i), i, bytes);
        }
    }
    // Every file as the deflate target's input too: its paths are the native ones behind the inflation.
    if (DatasetBytes(data, EXS_LittleEndianExplicit, scratch, bytes)) {
        WriteSeed(folder, "dicom_deflate", name, 0, bytes);
    }
    return true;
}

// Takes the layout by value and appends made-up samples to the container that fits its bit depth.
// Size, frames and bitsStored must be set beforehand, since they decide how many samples are made
// and how wide they are. The samples depend on nothing but their index, so each run gives the same
// files.
DicomLayout Filled(DicomLayout layout)
{
    // The first cast makes the product a size_t. An RGB image of 20 by 18 with one frame needs 20
    // * 18 * 3 = 1080 samples.
    const std::size_t samples = static_cast<std::size_t>(layout.rows) * layout.columns * layout.samplesPerPixel *
                                static_cast<std::size_t>(layout.frames);
    for (std::size_t i = 0; i < samples; ++i) {
        // For i = 1 the product shifted right by 7 is 20737779; its low 8 bits give the byte 243
        // and its low 12 bits the word 3827.
        const std::uint32_t v = static_cast<std::uint32_t>((i * 2654435761u) >> 7);
        if (layout.bitsAllocated == 32) {
            layout.longs.push_back(v);
        } else if (layout.bitsAllocated == 16) {
            // The mask keeps words within bitsStored: 12 bits give at most 4095. The bits above
            // stay zero for signed layouts too, so the sign is not extended into them.
            layout.words.push_back(static_cast<std::uint16_t>(v & ((1u << layout.bitsStored) - 1)));
        } else if (layout.bitsAllocated == 8) {
            layout.bytes.push_back(static_cast<std::uint8_t>(v));
        }
    }
    // Eight pixels share a byte, rounded up: 24 * 18 = 432 pixels take (432 + 7) / 8 = 54 bytes.
    if (layout.bitsAllocated == 1) {
        layout.bytes.assign((samples + 7) / 8, 0x5A);
    }
    return layout;
}

struct Generated {
    const char* name;
    DicomLayout layout;
};

// Most layouts pass through add, which fills them. Those that need other pixel bytes or a palette
// are pushed directly.
std::vector<Generated> Layouts()
{
    std::vector<Generated> all;
    auto add = [&](const char* name, DicomLayout layout) { all.push_back({name, Filled(std::move(layout))}); };
    add("mono8", MakeLayout(20, 18, "MONOCHROME2", 1, 8));
    DicomLayout ct = MakeLayout(20, 18, "MONOCHROME2", 1, 16);
    // Twelve signed bits in 16-bit words: stored values run from -2048 to 2047, and the intercept
    // moves them to -3072 to 1023.
    ct.bitsStored = 12;
    ct.highBit = 11;
    ct.pixelRepresentation = 1;
    ct.rescaleSlope = "1";
    ct.rescaleIntercept = "-1024";
    // A backslash separates the values of a DICOM attribute, so this makes two windows, 40/400 and
    // 300/1500.
    ct.windowCenter = "40\\300";
    ct.windowWidth = "400\\1500";
    add("ct16-signed-windows", ct);
    DicomLayout inverted = MakeLayout(20, 18, "MONOCHROME1", 1, 8);
    add("mono1-inverted", inverted);
    add("bits1", MakeLayout(24, 18, "MONOCHROME2", 1, 1));
    DicomLayout wide = MakeLayout(20, 18, "MONOCHROME2", 1, 32);
    wide.rescaleSlope = "0.5";
    add("bits32", wide);
    DicomLayout frames = MakeLayout(20, 18, "MONOCHROME2", 1, 16);
    // Set before add, because Filled multiplies by the frame count: 20 * 18 * 3 = 1080 words.
    frames.frames = 3;
    add("frames3", frames);
    add("rgb8", MakeLayout(20, 18, "RGB", 3, 8));
    DicomLayout planar = MakeLayout(20, 18, "RGB", 3, 8);
    planar.planarConfiguration = 1;
    add("rgb8-planar", planar);
    add("rgb16", MakeLayout(20, 18, "RGB", 3, 16));
    add("ybr-full", MakeLayout(20, 18, "YBR_FULL", 3, 8));
    DicomLayout ybr422 = MakeLayout(20, 18, "YBR_FULL_422", 3, 8);
    // With 4:2:2 two pixels share four bytes, so 18 rows of 10 pairs take 720 bytes. Filled would
    // have made 1080, which is why this entry bypasses add.
    ybr422.bytes.assign(18 * 10 * 4, 0x80);
    all.push_back({"ybr-full-422", ybr422});
    for (int bits : {8, 16}) {
        DicomLayout palette = Filled(MakeLayout(20, 18, "PALETTE COLOR", 1, 8));
        palette.paletteDescriptor = {256, 0, static_cast<std::uint16_t>(bits)};
        for (int k = 0; k < 3; ++k) {
            // Both tables have 256 entries. At 8 bits two entries are packed in a word, so 128
            // words are enough.
            const std::size_t words = bits == 16 ? 256 : 128;
            for (std::size_t i = 0; i < words; ++i) {
                // The factor k + 1 gives each channel its own ramp, and the cast wraps it at 16
                // bits: word 255 of the third channel is 74205 - 65536 = 8669.
                palette.paletteData[k].push_back(static_cast<std::uint16_t>(i * (k + 1) * 97));
            }
        }
        all.push_back({bits == 16 ? "palette16" : "palette8-packed", palette});
    }
    // RLE of a few of them, which DCMTK's encoder writes.
    const std::size_t plain = all.size();
    for (std::size_t i = 0; i < plain; ++i) {
        const std::string name = all[i].name;
        if (name == "mono8" || name == "ct16-signed-windows" || name == "rgb8" || name == "frames3") {
            DicomLayout rle = all[i].layout;
            rle.rle = true;
            all.push_back({all[i].name, rle});
        }
    }
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: reader_fuzz_seeds FOLDER [DICOM-FOLDER]\n");
        return 1;
    }
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    const fs::path folder = argv[1];
    const fs::path files = folder / ".files";
    fs::create_directories(files);
    // The codec registry is global to the process, and chooseRepresentation finds its encoders
    // there, so registration comes before the first image.
    DcmRLEDecoderRegistration::registerCodecs();
    DJDecoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    DJEncoderRegistration::registerCodecs();
    DJLSEncoderRegistration::registerCodecs();

    int written = 0;
    // Runs on over all images and codecs without being reset, so encoded files get distinct names.
    int index = 0;
    for (const Generated& g : Layouts()) {
        const std::string name = std::string(g.name) + (g.layout.rle ? "-rle" : "");
        const fs::path path = files / (name + ".dcm");
        if (!display_test::WriteDicom(path.string(), g.layout)) {
            std::fprintf(stderr, "reader_fuzz_seeds: cannot write %s\n", name.c_str());
            return 1;
        }
        written += AddFile(path, folder, "generated-" + name);
        // The same image through DCMTK's JPEG and JPEG-LS encoders, where they take it.
        if (!g.layout.rle) {
            const E_TransferSyntax codecs[] = {EXS_JPEGProcess1, EXS_JPEGProcess2_4, EXS_JPEGProcess14,
                                               EXS_JPEGProcess14SV1, EXS_JPEGLSLossless, EXS_JPEGLSLossy};
            for (const E_TransferSyntax codec : codecs) {
                // This JPEG-LS encoder stops on an assertion for signed samples.
                const bool jpegLs = codec == EXS_JPEGLSLossless || codec == EXS_JPEGLSLossy;
                if (jpegLs && g.layout.pixelRepresentation != 0) {
                    continue;
                }
                // Loaded afresh for each codec, so that an encoding starts from the native pixels
                // and not from the result of a lossy one before it.
                DcmFileFormat format;
                // An encoder that refuses the layout is no error: the combination is skipped and
                // the next codec is tried.
                if (format.loadFile(path.c_str()).bad() ||
                    format.getDataset()->chooseRepresentation(codec, nullptr).bad() ||
                    !format.getDataset()->canWriteXfer(codec)) {
                    continue;
                }
                const fs::path encoded = files / (name + "-" + std::to_string(index++) + ".dcm");
                if (format.saveFile(encoded.c_str(), codec).good()) {
                    written += AddFile(encoded, folder, "generated-" + encoded.stem().string());
                }
            }
        }
    }
    if (argc == 3) {
        // Looks at the folder's own entries without descending, and the extension is matched by
        // case. The "foreign-" prefix keeps these seeds from replacing generated ones.
        for (const auto& entry : fs::directory_iterator(argv[2])) {
            if (entry.path().extension() == ".dcm") {
                written += AddFile(entry.path(), folder, "foreign-" + entry.path().stem().string());
            }
        }
    }
    fs::remove_all(files);
    fs::remove(folder / ".dataset");

    // PGM and PPM: 8 and 16 bits, comments, the smallest and a colour one.
    const struct {
        const char* name;
        std::string header;
        std::size_t payload;
    } pnm[] = {{"pgm8", "P5\n20 18\n255\n", 360},           {"pgm16", "P5 20 18 4095\n", 720},
               {"pgm-comment", "P5\n# made here\n4 4\n255\n", 16}, {"ppm", "P6\n20 18\n255\n", 1080},
               {"pgm-1x1", "P5 1 1 1\n", 1}};
    fs::create_directories(folder / "pnm");
    for (const auto& p : pnm) {
        // No leading byte here: the PGM and PPM target takes its input as the whole file.
        std::ofstream out(folder / "pnm" / p.name, std::ios::binary);
        out << p.header;
        for (std::size_t i = 0; i < p.payload; ++i) {
            out.put(static_cast<char>(i * 37));
        }
    }
    std::printf("reader_fuzz_seeds: %d DICOM files sorted into %s\n", written, folder.c_str());
    return 0;
}
