/*
 * Turns a binary PGM or PPM file held in memory into a SourceImage. DecodePnm checks the magic,
 * then drives a HeaderScanner through width, height and maximum value in file order, skipping
 * separators before each. Only when enough pixel bytes are known to follow does it allocate the
 * image, reverse the rows and swap 16-bit samples. Errors are thrown as ToolError with the file's
 * name in front.
 */
#include "reading/pnm_reader.h"

#include <cstdint>
#include <cstring>

#include "tool_error.h"

namespace zyp_display {
namespace {

[[noreturn]] void Malformed(const std::string& name, const char* kind, const std::string& what)
{
    throw ToolError(ExitCode::BadInput, name + ": malformed " + kind + " header: " + what);
}

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A cursor over the header that only moves forward. It keeps references to the file and the name,
// so both must outlive it.
class HeaderScanner {
public:
    HeaderScanner(const std::vector<unsigned char>& file, const std::string& name, const char* kind)
        : file_(file), name_(name), kind_(kind)
    {
    }

    // Whitespace and comments may stand between header fields.
    void SkipSeparators()
    {
        while (pos_ < file_.size()) {
            if (IsSpace(file_[pos_])) {
                ++pos_;
            } else if (file_[pos_] == '#') {
                // Stops at the line end without consuming it; the outer loop then skips it as
                // whitespace.
                while (pos_ < file_.size() && file_[pos_] != '\n' && file_[pos_] != '\r') {
                    ++pos_;
                }
            } else {
                break;
            }
        }
    }

    // Reads one decimal field and returns a value from 1 to maximum. It skips nothing itself, so
    // SkipSeparators has to run first.
    std::int32_t Number(const char* field, std::int32_t maximum)
    {
        const std::size_t start = pos_;
        // The byte before the field must be a separator: "P5640" is refused because the digits
        // follow the magic directly.
        if (pos_ < file_.size() && pos_ > 0 && !IsSpace(file_[pos_ - 1]) && file_[pos_ - 1] != '\n') {
            Malformed(name_, kind_, std::string("no whitespace before the ") + field);
        }
        std::int64_t value = 0;
        while (pos_ < file_.size() && file_[pos_] >= '0' && file_[pos_] <= '9') {
            value = value * 10 + (file_[pos_] - '0');
            // Tested after every digit, so a long run of digits cannot overflow: with a maximum of
            // 65535, value never exceeds 655359 before the throw.
            if (value > maximum) {
                Malformed(name_, kind_, std::string("the ") + field + " is larger than " + std::to_string(maximum));
            }
            ++pos_;
        }
        // Nothing was consumed: either the file has ended or the next byte is no digit, such as
        // the sign in "-5".
        if (pos_ == start) {
            Malformed(name_, kind_, pos_ >= file_.size() ? std::string("the file ends before the ") + field
                                                         : std::string("the ") + field + " is not a number");
        }
        // Refuses "12a", but lets a comment follow the number directly, as in "640#note".
        if (pos_ < file_.size() && !IsSpace(file_[pos_]) && file_[pos_] != '#') {
            Malformed(name_, kind_, std::string("the ") + field + " is not a number");
        }
        // DecodePnm relies on this when it divides by the height.
        if (value == 0) {
            Malformed(name_, kind_, std::string("the ") + field + " is zero");
        }
        return static_cast<std::int32_t>(value);
    }

    // Exactly one whitespace byte separates the maximum value from the pixels.
    std::size_t PixelStart()
    {
        // Separators must not be skipped here as they are between fields: a first pixel of 32 or
        // 10 looks like whitespace and would be lost.
        if (pos_ >= file_.size() || !IsSpace(file_[pos_])) {
            Malformed(name_, kind_, "no whitespace after the maximum value");
        }
        return pos_ + 1;
    }

    // Starts behind the two bytes of the magic.
    std::size_t pos_ = 2;

private:
    const std::vector<unsigned char>& file_;
    const std::string& name_;
    const char* kind_;
};

}  // namespace

// Accepts P1 to P9, more than can be decoded, so that the unsupported kinds get DecodePnm's own
// message and are not tried as DICOM.
bool LooksLikePnm(const std::vector<unsigned char>& file)
{
    return file.size() >= 2 && file[0] == 'P' && file[1] >= '1' && file[1] <= '9';
}

SourceImage DecodePnm(const std::vector<unsigned char>& file, const std::string& name)
{
    // Needs at least two bytes, which LooksLikePnm establishes for the caller.
    const char magic = static_cast<char>(file[1]);
    if (magic == '2' || magic == '3' || magic == '1' || magic == '4') {
        throw ToolError(ExitCode::BadInput, name + ": plain (ASCII) and bitmap PNM files are not supported; use binary PGM (P5) or PPM (P6)");
    }
    if (magic != '5' && magic != '6') {
        throw ToolError(ExitCode::BadInput, name + ": not a binary PGM (P5) or PPM (P6) file");
    }
    const bool colour = magic == '6';
    const char* kind = colour ? "PPM" : "PGM";

    HeaderScanner scan(file, name, kind);
    scan.SkipSeparators();
    const std::int32_t width = scan.Number("width", 65535);
    scan.SkipSeparators();
    const std::int32_t height = scan.Number("height", 65535);
    scan.SkipSeparators();
    const std::int32_t maxValue = scan.Number("maximum value", 65535);
    const std::size_t start = scan.PixelStart();

    if (colour && maxValue > 255) {
        throw ToolError(ExitCode::BadInput, name + ": PPM with more than 8 bits per channel is not supported");
    }
    // The format stores a sample in two bytes once the maximum exceeds 255, and in one byte
    // otherwise.
    const bool wide = maxValue > 255;
    SourceImage image;
    image.format = colour ? PixelFormat::Rgb24 : (wide ? PixelFormat::Gray16 : PixelFormat::Gray8);
    image.width = width;
    image.height = height;
    const std::int64_t bytes = SourceBytes(image.format, width, height);
    // Width and height are at least 1 here, so a result of 0 is taken to mean that the size is
    // refused.
    if (bytes == 0) {
        throw ToolError(ExitCode::BadInput, name + ": image of " + std::to_string(width) + " x " +
                                                std::to_string(height) + " pixels is too large");
    }
    // The pixels may start right at the end of the file, which leaves 0 available. Bytes beyond
    // the expected count are ignored.
    const std::size_t available = file.size() - std::min(file.size(), start);
    if (available < static_cast<std::size_t>(bytes)) {
        throw ToolError(ExitCode::BadInput, name + ": file is truncated: " + std::to_string(bytes) +
                                                " bytes of pixel data expected, " + std::to_string(available) +
                                                " found");
    }

    // Rows are stored top row first and big-endian; the library wants the
    // bottom row first and little-endian samples.
    const std::size_t rowBytes = static_cast<std::size_t>(bytes / height);
    image.pixels.resize(static_cast<std::size_t>(bytes));
    for (std::int32_t row = 0; row < height; ++row) {
        const unsigned char* from = file.data() + start + static_cast<std::size_t>(row) * rowBytes;
        // With a height of 3, file row 0 goes to row 2 and row 2 to row 0.
        unsigned char* to = image.pixels.data() + static_cast<std::size_t>(height - 1 - row) * rowBytes;
        if (wide) {
            // The sample 300 is 01 2C in the file and becomes 2C 01.
            for (std::size_t i = 0; i < rowBytes; i += 2) {
                to[i] = from[i + 1];
                to[i + 1] = from[i];
            }
        } else {
            std::memcpy(to, from, rowBytes);
        }
    }

    int bits = 0;
    // Finds the smallest bit count whose range holds maxValue: 255 gives 8, 256 gives 9 and 4095
    // gives 12, so highBit is 7, 8 and 11.
    while ((std::int32_t{1} << bits) <= maxValue) {
        ++bits;
    }
    image.highBit = bits - 1;
    // Samples span 0..maxValue; anything but a full 8-bit range needs a window
    // to show it as intended.
    if (maxValue != 255) {
        // A maximum of 4095 gives a centre of 2048 and a width of 4096; a maximum of 100 gives
        // 50.5 and 101.
        image.windows.push_back({"full range", (maxValue + 1) / 2.0, maxValue + 1.0});
    }
    image.description = std::string(kind) + " " + std::to_string(width) + "x" + std::to_string(height) +
                        (wide ? " 16-bit" : " 8-bit");
    return image;
}

}  // namespace zyp_display
