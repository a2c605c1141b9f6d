#include "reading/dicom_pixels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tool_error.h"

namespace zyp_display {
namespace {

[[noreturn]] void Unsupported(const std::string& path, const std::string& what)
{
    throw ToolError(ExitCode::BadInput, path + ": unsupported DICOM: " + what);
}

bool IsRgbLike(const std::string& photometric)
{
    // A JPEG 2000 decoder has undone the reversible or irreversible component
    // transform of YBR_RCT and YBR_ICT: what arrives is RGB.
    return photometric == "RGB" || photometric == "YBR_RCT" || photometric == "YBR_ICT";
}

bool IsMonochrome(const std::string& photometric)
{
    return photometric == "MONOCHROME1" || photometric == "MONOCHROME2";
}

// Brings a stored word to bitsStored bits at the bottom, sign extended when
// signed, so the library sees plain values.
std::int64_t Normalize(std::uint32_t word, int shift, int bitsStored, bool isSigned)
{
    const std::uint64_t mask = (std::uint64_t{1} << bitsStored) - 1;
    const auto value = static_cast<std::int64_t>((std::uint64_t{word} >> shift) & mask);
    if (isSigned && (value >> (bitsStored - 1)) != 0) {
        return value - (std::int64_t{1} << bitsStored);
    }
    return value;
}

void PutWord(std::vector<unsigned char>& pixels, std::size_t at, std::int64_t value)
{
    const auto bits = static_cast<std::uint16_t>(value & 0xFFFF);
    pixels[2 * at] = static_cast<unsigned char>(bits & 0xFF);
    pixels[2 * at + 1] = static_cast<unsigned char>(bits >> 8);
}

std::uint8_t Clamp8(double value)
{
    const double rounded = std::floor(value + 0.5);
    return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

std::uint8_t PaletteEntry(const PaletteTable& table, std::int64_t index, bool eightBitValues)
{
    const std::int64_t entry = std::clamp<std::int64_t>(index - table.firstMapped, 0, table.entries - 1);
    const std::uint16_t value = table.values[static_cast<std::size_t>(entry)];
    return eightBitValues ? static_cast<std::uint8_t>(value & 0xFF) : ScaleTo8Bits(value, 16);
}

// The library's conversion of a double to int32: truncated to 64 bits, low
// 32 bits kept, 0 for what is not a number or lies beyond 64 bits.
std::int32_t LibraryTruncate(double value)
{
    if (!(std::fabs(value) < 9223372036854775808.0)) {
        return 0;
    }
    const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

// Whether the library's 16bit class reads its words as signed for these
// values: it does when it judges that real values can be negative, whatever
// the words hold. The host must place its words to agree.
bool LibraryReadsSigned(int pixelRepresentation, int highBit, float slope, float intercept)
{
    const double s = slope;
    const double b = intercept;
    if (pixelRepresentation != 0) {
        return !std::isnan(s) && 32768.0 * std::fabs(s) > b;
    }
    const double m = s >= 0.0 ? 0.0 : LibraryTruncate((std::ldexp(1.0, highBit + 1) - 1.0) * s);
    return m + b < 0.0;
}

// The library takes slope and intercept as floats; beyond their range the
// conversion would be undefined.
float ToFloat(double value)
{
    const double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -limit, limit));
}

// How the words handed to the 16bit class come from the values: less base,
// scaled from 0..divisor to 0..65535 when divisor is not 0, less shift.
struct WordPlan {
    std::int64_t base = 0;
    std::int64_t divisor = 0;
    std::int64_t shift = 0;
    std::int64_t lowest = 0;  // smallest and largest word
    std::int64_t highest = 0;
    int highBit = 15;
    std::int32_t pixelRepresentation = 0;
    float slope = 1.0f;
    float intercept = 0.0f;
};

// Completes plan with a representation, slope and intercept under which the
// library reads every word as placed (signed or unsigned) and word x slope +
// intercept is the file's real value; false when none does. The
// representation in order is tried first; a word range moved to the signed
// range may need the intercept one float step lower, where adding 32768 x
// slope rounded it up to 32768 x slope.
bool CompletePlan(WordPlan& plan, const FrameLayout& layout, std::int64_t range, const int (&order)[2])
{
    double slope = layout.rescaleSlope;
    if (plan.divisor != 0) {
        slope *= static_cast<double>(range) / 65535.0;
    }
    const double intercept = layout.rescaleIntercept + layout.rescaleSlope * static_cast<double>(plan.base) +
                             slope * static_cast<double>(plan.shift);
    plan.slope = ToFloat(slope);
    const float rounded = ToFloat(intercept);
    const float candidates[2] = {rounded, std::nextafter(rounded, -std::numeric_limits<float>::infinity())};
    for (const int representation : order) {
        for (int k = 0; k < (plan.shift != 0 ? 2 : 1); ++k) {
            const bool readSigned = LibraryReadsSigned(representation, plan.highBit, plan.slope, candidates[k]);
            const bool fits = readSigned ? plan.lowest >= -32768 && plan.highest <= 32767
                                         : plan.lowest >= 0 && plan.highest <= 65535;
            if (fits) {
                plan.pixelRepresentation = representation;
                plan.intercept = candidates[k];
                return true;
            }
        }
    }
    return false;
}

// Monochrome samples into the 16bit class: as they are when they fit 16 bits
// and the library reads them so (representation preferred first), else less
// their smallest, scaled to 16 bits when they span more, and moved to the
// signed range when the library would read them signed. The real value slope
// x v + intercept is kept: exactly unless scaled, then to within half of the
// new slope. value(i) gives sample i in file order.
template <class Value>
void PutInto16Bits(std::size_t count, Value value, const FrameLayout& layout, int highBit, int preferred,
                   bool noteUnchanged, const std::string& path, SourceImage& image)
{
    std::int64_t minimum = value(0);
    std::int64_t maximum = minimum;
    for (std::size_t i = 1; i < count; ++i) {
        const std::int64_t v = value(i);
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    const std::int64_t range = maximum - minimum;
    const std::string what = std::to_string(layout.bitsAllocated) + "-bit samples";
    const int unsignedFirst[2] = {0, 1};
    const int signedFirst[2] = {1, 0};
    const int asPreferred[2] = {preferred, 1 - preferred};

    WordPlan plan;
    std::string note;
    bool found = false;
    if ((minimum >= 0 && maximum <= 65535) || (minimum >= -32768 && maximum <= 32767)) {
        plan = WordPlan{0, 0, 0, minimum, maximum, highBit};
        found = CompletePlan(plan, layout, range, asPreferred);
        note = noteUnchanged ? what + " fit 16 bits unchanged" : "";
    }
    const bool scaled = range > 65535;
    const std::int64_t top = scaled ? 65535 : range;
    const std::string scaling = what + " " + std::to_string(minimum) + ".." + std::to_string(maximum) + " scaled to ";
    if (!found) {
        plan = WordPlan{minimum, scaled ? range : 0, 0, 0, top};
        found = CompletePlan(plan, layout, range, unsignedFirst);
        note = scaled ? scaling + "0..65535, rescale adjusted"
                      : what + " less their smallest value " + std::to_string(minimum) + ", rescale intercept adjusted";
    }
    if (!found) {
        plan = WordPlan{minimum, scaled ? range : 0, 32768, -32768, top - 32768};
        found = CompletePlan(plan, layout, range, signedFirst);
        note = scaled ? scaling + "-32768..32767, rescale adjusted"
                      : what + " less their smallest value " + std::to_string(minimum) +
                            " and 32768 more, rescale intercept adjusted";
    }
    if (!found) {
        Unsupported(path, what + " with rescale slope " + std::to_string(layout.rescaleSlope) +
                              ", which the 16-bit window level cannot read");
    }
    if (!note.empty()) {
        image.conversions.push_back(note);
    }
    image.format = PixelFormat::Gray16;
    image.pixelRepresentation = plan.pixelRepresentation;
    image.highBit = plan.highBit;
    image.rescaleSlope = plan.slope;
    image.rescaleIntercept = plan.intercept;
    image.pixels.assign(count * 2, 0);
    const std::size_t columns = static_cast<std::size_t>(layout.columns);
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t v = value(i) - plan.base;
        if (plan.divisor != 0) {
            // Rounded to nearest; (v - min) x 65535 x 2 stays below 2^50.
            v = (v * 65535 * 2 + plan.divisor) / (2 * plan.divisor);
        }
        const std::size_t row = i / columns;
        PutWord(image.pixels, (static_cast<std::size_t>(layout.rows) - 1 - row) * columns + i % columns,
                v - plan.shift);
    }
}

}  // namespace

std::uint8_t ScaleTo8Bits(std::uint32_t value, int bits)
{
    const std::uint64_t maximum = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((std::min<std::uint64_t>(value, maximum) * 255 + maximum / 2) / maximum);
}

void YbrFullToRgb(int y, int cb, int cr, std::uint8_t rgb[3])
{
    const double b = cb - 128.0;
    const double r = cr - 128.0;
    rgb[0] = Clamp8(y + 1.402 * r);
    rgb[1] = Clamp8(y - 0.344136 * b - 0.714136 * r);
    rgb[2] = Clamp8(y + 1.772 * b);
}

void CheckFrameLayout(const FrameLayout& layout, const std::string& path)
{
    const std::string& pi = layout.photometric;
    const bool palette = pi == "PALETTE COLOR";
    const bool ybr = pi == "YBR_FULL" || pi == "YBR_FULL_422";
    if (!IsMonochrome(pi) && !IsRgbLike(pi) && !ybr && !palette) {
        Unsupported(path, "photometric interpretation \"" + pi +
                              "\" (supported: MONOCHROME1, MONOCHROME2, RGB, YBR_FULL, YBR_FULL_422, PALETTE COLOR, "
                              "and YBR_RCT and YBR_ICT in JPEG 2000)");
    }
    const int samples = (IsMonochrome(pi) || palette) ? 1 : 3;
    if (layout.samplesPerPixel != samples) {
        Unsupported(path, std::to_string(layout.samplesPerPixel) + " samples per pixel for " + pi + " (" +
                              std::to_string(samples) + " expected)");
    }
    const int ba = layout.bitsAllocated;
    const char* allowed = IsMonochrome(pi) ? "1, 8, 16 or 32" : (ybr ? "8" : "8 or 16");
    const bool bitsOk = IsMonochrome(pi) ? (ba == 1 || ba == 8 || ba == 16 || ba == 32) : (ybr ? ba == 8 : (ba == 8 || ba == 16));
    if (!bitsOk) {
        Unsupported(path, std::to_string(ba) + " bits allocated for " + pi + " (supported: " + allowed + ")");
    }
    if (layout.bitsStored < 1 || layout.bitsStored > ba || layout.highBit < layout.bitsStored - 1 ||
        layout.highBit >= ba) {
        Unsupported(path, "inconsistent Bits Stored " + std::to_string(layout.bitsStored) + " and High Bit " +
                              std::to_string(layout.highBit) + " for " + std::to_string(ba) + " bits allocated");
    }
    if (pi == "YBR_FULL_422" && layout.planar) {
        Unsupported(path, "YBR_FULL_422 with planar configuration 1");
    }
    if (layout.rows < 1 || layout.columns < 1) {
        Unsupported(path, "image of " + std::to_string(layout.columns) + " x " + std::to_string(layout.rows) +
                              " pixels");
    }
    const PixelFormat format = IsMonochrome(pi) ? ((ba == 8 && !layout.isSigned) || ba == 1 ? PixelFormat::Gray8
                                                                                             : PixelFormat::Gray16)
                                                : PixelFormat::Rgb24;
    if (SourceBytes(format, layout.columns, layout.rows) == 0) {
        throw ToolError(ExitCode::BadInput, path + ": image too large (" + std::to_string(layout.columns) + " x " +
                                                std::to_string(layout.rows) + " pixels)");
    }
}

std::int64_t FrameSamples(const FrameLayout& layout)
{
    const std::int64_t rows = layout.rows;
    if (layout.photometric == "YBR_FULL_422") {
        return rows * ((std::int64_t{layout.columns} + 1) / 2) * 4;
    }
    return rows * layout.columns * layout.samplesPerPixel;
}

SourceImage ConvertFrame(const FrameLayout& layout, const std::vector<std::uint32_t>& words, const Palette* palette,
                         const std::string& path)
{
    CheckFrameLayout(layout, path);
    if (static_cast<std::int64_t>(words.size()) != FrameSamples(layout)) {
        throw ToolError(ExitCode::BadInput, path + ": pixel data of the frame has " + std::to_string(words.size()) +
                                                " samples, " + std::to_string(FrameSamples(layout)) + " expected");
    }
    const std::string& pi = layout.photometric;
    const std::size_t rows = static_cast<std::size_t>(layout.rows);
    const std::size_t columns = static_cast<std::size_t>(layout.columns);
    const std::size_t pixels = rows * columns;
    const int shift = layout.highBit + 1 - layout.bitsStored;
    // Colour samples are read as unsigned whatever Pixel Representation says.
    const bool monochrome = IsMonochrome(pi);
    const bool isSigned = monochrome && layout.isSigned && layout.bitsAllocated != 1;
    auto value = [&](std::size_t i) { return Normalize(words[i], shift, layout.bitsStored, isSigned); };
    // Output pixel index of the pixel at row r, column c of the file.
    auto at = [&](std::size_t r, std::size_t c) { return (rows - 1 - r) * columns + c; };

    SourceImage image;
    image.fileRescaleSlope = layout.rescaleSlope;
    image.fileRescaleIntercept = layout.rescaleIntercept;
    image.width = layout.columns;
    image.height = layout.rows;
    image.invert = pi == "MONOCHROME1";
    image.highBit = 7;

    if (monochrome) {
        image.rescaleSlope = ToFloat(layout.rescaleSlope);
        image.rescaleIntercept = ToFloat(layout.rescaleIntercept);
        if (layout.bitsAllocated == 32) {
            PutInto16Bits(pixels, value, layout, 15, isSigned ? 1 : 0, true, path, image);
            return image;
        }
        if (layout.bitsAllocated == 1) {
            // 0 and 1 become 0 and 255, so the image shows without a window;
            // the slope shrinks by as much, so real values stay.
            image.format = PixelFormat::Gray8;
            image.pixels.resize(pixels);
            for (std::size_t i = 0; i < pixels; ++i) {
                image.pixels[at(i / columns, i % columns)] = (words[i] & 1) ? 255 : 0;
            }
            image.rescaleSlope = ToFloat(layout.rescaleSlope / 255.0);
            image.conversions.push_back("1-bit samples shown as 0 and 255, rescale slope divided by 255");
            return image;
        }
        // 8-bit signed samples need the 16-bit window level, which reads signs.
        if (layout.bitsAllocated == 16 || isSigned) {
            PutInto16Bits(pixels, value, layout, layout.bitsStored - 1, isSigned ? 1 : 0, false, path, image);
            return image;
        }
        image.format = PixelFormat::Gray8;
        image.highBit = layout.bitsStored - 1;
        image.pixels.resize(pixels);
        for (std::size_t i = 0; i < pixels; ++i) {
            image.pixels[at(i / columns, i % columns)] = static_cast<unsigned char>(value(i));
        }
        return image;
    }

    image.format = PixelFormat::Rgb24;
    image.pixels.resize(pixels * 3);
    // Sample k of pixel i in the file's order.
    auto sample = [&](std::size_t i, std::size_t k) {
        return layout.planar ? value(k * pixels + i) : value(i * 3 + k);
    };
    if (IsRgbLike(pi)) {
        const bool wide = layout.bitsAllocated == 16;
        // Planar files stay planar: the three-plane class takes them as they are.
        image.format = layout.planar ? PixelFormat::RgbPlanar : PixelFormat::Rgb24;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::size_t to = at(i / columns, i % columns);
            for (std::size_t k = 0; k < 3; ++k) {
                const std::int64_t v = sample(i, k);
                const auto byte = wide ? ScaleTo8Bits(static_cast<std::uint32_t>(v), layout.bitsStored)
                                       : static_cast<std::uint8_t>(v);
                image.pixels[layout.planar ? k * pixels + to : to * 3 + k] = byte;
            }
        }
        if (wide) {
            image.conversions.push_back(std::to_string(layout.bitsStored) + " bits per channel brought to 8");
        }
        if (pi != "RGB") {
            image.conversions.push_back(pi + " component transform undone by the JPEG 2000 decoder");
        }
        return image;
    }
    if (pi == "YBR_FULL" || pi == "YBR_FULL_422") {
        const bool subsampled = pi == "YBR_FULL_422";
        const std::size_t pairs = (columns + 1) / 2;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::size_t r = i / columns;
            const std::size_t c = i % columns;
            std::uint8_t rgb[3];
            if (subsampled) {
                // Y1 Y2 Cb Cr for each pair of columns: both share the chrominance.
                const std::size_t pair = (r * pairs + c / 2) * 4;
                YbrFullToRgb(static_cast<int>(value(pair + c % 2)), static_cast<int>(value(pair + 2)),
                             static_cast<int>(value(pair + 3)), rgb);
            } else {
                YbrFullToRgb(static_cast<int>(sample(i, 0)), static_cast<int>(sample(i, 1)),
                             static_cast<int>(sample(i, 2)), rgb);
            }
            std::copy(rgb, rgb + 3, image.pixels.begin() + static_cast<std::ptrdiff_t>(at(r, c) * 3));
        }
        image.conversions.push_back(pi + (subsampled ? " chrominance repeated over each pair of columns," : "") +
                                    " converted to RGB");
        return image;
    }

    // Palette colour: each stored value picks an entry of the three tables.
    if (palette == nullptr) {
        Unsupported(path, "PALETTE COLOR without its lookup tables");
    }
    const PaletteTable* tables[3] = {&palette->red, &palette->green, &palette->blue};
    for (const PaletteTable* table : tables) {
        if (table->entries < 1 || table->values.size() != static_cast<std::size_t>(table->entries)) {
            Unsupported(path, "PALETTE COLOR lookup table of " + std::to_string(table->values.size()) +
                                  " values for " + std::to_string(table->entries) + " entries");
        }
    }
    // Some writers declare 16 bits per entry and store 8-bit values.
    bool eightBitValues = true;
    for (const PaletteTable* table : tables) {
        eightBitValues = eightBitValues &&
                         (table->bits == 8 || *std::max_element(table->values.begin(), table->values.end()) < 256);
    }
    const bool signedIndex = layout.isSigned;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::int64_t index = Normalize(words[i], shift, layout.bitsStored, signedIndex);
        const std::size_t to = at(i / columns, i % columns) * 3;
        for (std::size_t k = 0; k < 3; ++k) {
            image.pixels[to + k] = PaletteEntry(*tables[k], index, eightBitValues);
        }
    }
    image.conversions.push_back(std::string("palette colour looked up") +
                                (eightBitValues ? "" : ", 16-bit entries brought to 8 bits"));
    return image;
}

}  // namespace zyp_display
