// A fixed set of calls through the COM interfaces: every operation, every pixel
// format, a few sizes, clipped and unclipped. Each call prints one line with its
// results and a digest of the bytes it produced, so two builds (or two ways of
// creating the objects) can be compared with a plain text diff.
//
// Only the public header is used; how objects are created is up to the caller.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZYPDynamicOperations.h"

namespace ZYP_image::digest {

// Creates an object of class clsid and returns its interface iid in *object.
using CreateObjectFunction = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);

// Collects one output line at a time: Begin starts it, the typed methods append " key=value"
// fields in call order, and End writes it. Fields added outside a Begin and End pair are lost or
// end up in the wrong line. The failure count runs on across lines.
class Recorder {
public:
    // The stream is borrowed: it is neither flushed nor closed here and must outlive the recorder.
    explicit Recorder(std::FILE* out) : out(out) {}

    // Replaces whatever was collected, so a line not yet ended is dropped without being printed.
    void Begin(const std::string& name) { line = name; }

    void Int(const char* key, std::int64_t value) { Field(key, std::to_string(value)); }
    void Bool(const char* key, bool value) { Field(key, value ? "true" : "false"); }
    void Text(const char* key, const char* value) { Field(key, std::string("\"") + (value ? value : "(null)") + "\""); }

    // The exact bits, so no formatting of the platform's C library can differ.
    void Double(const char* key, double value)
    {
        // Copied bytewise because reading a double through an integer pointer is undefined. 1.0 is
        // printed as 3ff0000000000000, so results that differ only in the last bit still show in a
        // diff.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Field(key, Hex(bits, 16));
    }

    void Rect(const char* key, const RECT& r)
    {
        Field(key, std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                       std::to_string(r.bottom));
    }

    void Bytes(const char* key, const unsigned char* data, std::size_t size)
    {
        // Each byte is mixed in before the multiplication, which wraps modulo 2^64, so the order
        // of bytes counts as well as their values. Empty data leaves the start value, printed as
        // "0:cbf29ce484222325".
        std::uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= data[i];
            hash *= 0x100000001B3ull;
        }
        Field(key, std::to_string(size) + ":" + Hex(hash, 16));
    }

    void Fail(const char* what)
    {
        // Marks the current line and counts the failure, so it belongs between Begin and End. The
        // run goes on afterwards.
        Field("FAILED", what);
        failures++;
    }

    void End() { std::fprintf(out, "%s\n", line.c_str()); }

    int failures = 0;

private:
    void Field(const char* key, const std::string& value) { line += std::string(" ") + key + "=" + value; }

    static std::string Hex(std::uint64_t v, int digits)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string s(static_cast<std::size_t>(digits), '0');
        // Fills from the right, lowest four bits first, which keeps leading zeros and a fixed
        // width. 0x1A5 with four digits becomes "01a5".
        for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kDigits[v & 15];
        return s;
    }

    std::FILE* out;
    std::string line;
};

// A destination with guard bytes on both sides, so a write outside the size the
// caller was told shows up as a failure instead of passing silently.
class GuardedBuffer {
public:
    // Lays out 64 guard bytes, the destination and 64 more guard bytes in one block. The
    // destination gets its own fill, so bytes an operation leaves alone have a known value and
    // digests stay repeatable. Size 0 still gives a usable pointer, and any byte changed there
    // belongs to a guard.
    explicit GuardedBuffer(std::size_t size, unsigned char fill = 0xCD)
        : storage(size + 2 * kGuard, kGuardByte), size(size)
    {
        std::memset(Data(), fill, size);
    }
    unsigned char* Data() { return storage.data() + kGuard; }
    std::size_t Size() const { return size; }
    bool GuardsIntact() const
    {
        // One pass covers both sides: index i before the data and 64 + size + i behind it.
        for (std::size_t i = 0; i < kGuard; ++i) {
            if (storage[i] != kGuardByte || storage[kGuard + size + i] != kGuardByte) return false;
        }
        return true;
    }

private:
    static constexpr std::size_t kGuard = 64;
    static constexpr unsigned char kGuardByte = 0xEE;
    std::vector<unsigned char> storage;
    std::size_t size;
};

// Deterministic image content, the same on every platform.
inline std::vector<unsigned char> MakeImage(std::size_t bytes, std::uint32_t seed)
{
    std::vector<unsigned char> image(bytes);
    std::uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    // Zero would stay zero through every shift and xor below and give an all-black image.
    if (state == 0) state = 1;
    for (auto& b : image) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Uses the top byte of the 32-bit state. Only unsigned arithmetic is involved, so wrapping
        // is well defined and the sequence is the same everywhere.
        b = static_cast<unsigned char>(state >> 24);
    }
    return image;
}

// Little-endian 16-bit samples limited to the bits below highBit + 1.
inline std::vector<unsigned char> MakeSamples16(std::size_t samples, int highBit, std::uint32_t seed)
{
    std::vector<unsigned char> image = MakeImage(samples * 2, seed);
    // Sets the bits 0 to highBit: 11 gives (2 << 11) - 1 = 0x0FFF, and 15 gives 0xFFFF.
    const unsigned mask = (2u << highBit) - 1u;
    for (std::size_t i = 0; i < samples; ++i) {
        // Assembled from single bytes, so the host's byte order has no influence. Bytes 0x34 and
        // 0xFA form 0xFA34, which a highBit of 11 reduces to 0x0A34, stored as 0x34, 0x0A.
        const unsigned v = (image[2 * i] | (image[2 * i + 1] << 8)) & mask;
        image[2 * i] = static_cast<unsigned char>(v & 0xFF);
        image[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    return image;
}

// Tells the routines how much source data one pixel needs. Geometric operations use pixelBytes;
// window level and magnifier use samplesPerPixel times sampleBytes. The two products differ for
// the 16-bit format, 1 against 2, so they must not be interchanged.
struct FormatCase {
    const char* name;
    const CLSID* clsid;
    int pixelBytes;       // zoom, rotate, flips: bytes of one pixel as they read it
    int samplesPerPixel;  // window level, magnifier
    int sampleBytes;      // window level, magnifier: bytes of one stored sample
};

inline const FormatCase kFormats[] = {
    {"8bit", &CLSID_ZYP8bit, 1, 1, 1},
    {"16bit", &CLSID_ZYP16bit, 1, 1, 2},
    {"24bit", &CLSID_ZYP24bit, 3, 3, 1},
    {"8bitThreeChannels", &CLSID_ZYP8bitThreeChannels, 3, 3, 1},
};

// Height comes first, as in the Initialize calls: {23, 37} is 23 rows of 37 pixels.
struct ImageSize {
    std::int32_t height;
    std::int32_t width;
};

// Starts every regular line, for example "16bit zoom 23x37". The callers add the rest of the case,
// so that a differing line names the call that produced it.
inline std::string Prefix(const FormatCase& format, const char* operation, ImageSize size)
{
    return std::string(format.name) + " " + operation + " " + std::to_string(size.height) + "x" +
           std::to_string(size.width);
}

// Has to run after the operation and before End, or the failure would miss the line it belongs to.
inline void Check(Recorder& rec, const GuardedBuffer& buffer)
{
    if (!buffer.GuardsIntact()) rec.Fail("write-outside-destination");
}

// Returns an interface the caller must Release, or null after printing a line of its own. Since
// that line starts with Begin, Create must not be called while another line is being collected.
// Interface and iid have to name the same interface, because the void pointer is cast without a
// check.
template <typename Interface>
Interface* Create(CreateObjectFunction create, Recorder& rec, const FormatCase& format, const IID& iid,
                  const char* name)
{
    void* object = nullptr;
    const HRESULT hr = create(*format.clsid, iid, &object);
    if (FAILED(hr) || object == nullptr) {
        rec.Begin(std::string(format.name) + " create " + name);
        rec.Int("hr", hr);
        rec.Fail("create");
        rec.End();
        return nullptr;
    }
    return static_cast<Interface*>(object);
}

// Zoom and bicubic zoom share their interface layout, so one routine serves both.
template <typename ZoomInterface>
void RunZoom(ZoomInterface* zoom, Recorder& rec, const FormatCase& format, const char* operation)
{
    // The 16 x 16 image becomes too small at some factors: 16 * 0.8 + 0.5 truncates to 13, below
    // the plain zoom's minimum of 16. Such refusals are recorded like any other result.
    static const ImageSize kSizes[] = {{16, 16}, {23, 37}, {61, 64}};
    struct RectCase {
        const char* name;
        RECT rect;
    };
    static const RectCase kRects[] = {
        {"wide", {0, 0, 400, 300}},        // the zoomed image fits whole
        {"clipped", {-20, -18, 20, 18}},   // centred box smaller than the zoomed image
        {"offset", {5, -30, 45, 2}},       // off-centre box: edges flush
    };
    struct FactorCase {
        double x;
        double y;
        bool both;  // the one-factor methods
    };
    // With three sizes and three rectangles, the six factors make 54 lines per call of this
    // routine. Entries marked true use only x in the one-factor methods, so y repeats it.
    static const FactorCase kFactors[] = {
        {1.0, 1.0, true}, {1.5, 1.5, true}, {2.25, 2.25, true}, {0.8, 0.8, true}, {1.75, 1.25, false}, {0.9, 2.5, false},
    };
    std::uint32_t seed = 1;
    for (const ImageSize& size : kSizes) {
        // The seed advances per size and restarts for each format and operation, so one image
        // serves all rectangles and factors of its size.
        const std::vector<unsigned char> source =
            MakeImage(static_cast<std::size_t>(size.height) * size.width * format.pixelBytes, seed++);
        for (const RectCase& rc : kRects) {
            for (const FactorCase& f : kFactors) {
                char factors[64];
                std::snprintf(factors, sizeof factors, " %s f=%g,%g", f.both ? "one" : "xy", f.x, f.y);
                rec.Begin(Prefix(format, operation, size) + " " + rc.name + factors);
                const RECT& r = rc.rect;
                // The geometry is kept from the first call after Initialize, so every case starts afresh.
                rec.Bool("init", zoom->Initialize(r.left, r.top, r.right, r.bottom, size.height, size.width));
                // The -1 values show in the output whether a failed call left the rectangle alone.
                RECT out = {-1, -1, -1, -1};
                const bool rectOk = f.both ? zoom->GetZoomRect(f.x, &out) : zoom->GetZoomRectXY(f.x, f.y, &out);
                rec.Bool("rectOk", rectOk);
                rec.Rect("rect", out);
                const std::int32_t bytes = f.both ? zoom->GetBufferSize(f.x) : zoom->GetBufferSizeXY(f.x, f.y);
                rec.Int("size", bytes);
                // A failed size query, -1, becomes an empty destination. The zoom is still called,
                // and anything it wrote would hit the guards.
                GuardedBuffer destination(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
                const std::int32_t written = f.both ? zoom->Zoom(source.data(), destination.Data(), f.x)
                                                    : zoom->ZoomXY(source.data(), destination.Data(), f.x, f.y);
                rec.Int("written", written);
                rec.Text("error", zoom->GetErrorText());
                // Covers the whole destination, so pixels the zoom skipped enter the digest as
                // fill bytes.
                rec.Bytes("pixels", destination.Data(), destination.Size());
                Check(rec, destination);
                rec.End();
            }
        }
    }
}

inline void RunRotate(IRotate* rotate, Recorder& rec, const FormatCase& format)
{
    // The last size has only 15 rows, so the results also record what happens with a side below
    // 16.
    static const ImageSize kSizes[] = {{16, 16}, {23, 37}, {61, 64}, {15, 40}};
    static const double kAngles[] = {0.0, 90.0, 180.0, 270.0};
    std::uint32_t seed = 100;
    for (const ImageSize& size : kSizes) {
        const std::vector<unsigned char> source =
            MakeImage(static_cast<std::size_t>(size.height) * size.width * format.pixelBytes, seed++);
        // The second pass moves the rectangle by -7 horizontally and by 7 / 2 = 3 vertically. For
        // 23 x 37 that gives {-7, 3, 30, 26}, still 37 wide and 23 high.
        for (const std::int32_t shift : {0, -7}) {
            // The rectangle's size is the source's size; where it lies only moves the result.
            const RECT r = {shift, -shift / 2, shift + size.width, -shift / 2 + size.height};
            for (const double angle : kAngles) {
                rec.Begin(Prefix(format, "rotate", size) + " at=" + std::to_string(shift) +
                          " angle=" + std::to_string(static_cast<int>(angle)));
                rec.Bool("init", rotate->Initialize(r.left, r.top, r.right, r.bottom, size.height, size.width));
                RECT out = {-1, -1, -1, -1};
                rec.Bool("rectOk", rotate->GetRotateRect(angle, &out));
                rec.Rect("rect", out);
                const std::int32_t bytes = rotate->GetBufferSize(angle);
                rec.Int("size", bytes);
                GuardedBuffer destination(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
                const std::int32_t written = rotate->Rotate(source.data(), destination.Data(), angle);
                rec.Int("written", written);
                rec.Text("error", rotate->GetErrorText());
                // Bytes past the reported result are scratch room, not part of it.
                if (written > 0 && static_cast<std::size_t>(written) <= destination.Size()) {
                    // Limited to the bytes reported as written, which the condition has already
                    // checked against the destination's size.
                    rec.Bytes("pixels", destination.Data(), static_cast<std::size_t>(written));
                } else if (written != 0) {
                    // Reached for a negative result or one beyond the buffer. Zero merely means
                    // that nothing was produced, which the line already shows.
                    rec.Fail("result-larger-than-buffer-size");
                }
                Check(rec, destination);
                rec.End();
            }
        }
    }
}

// One way of interpreting stored samples, with the windows for the first three calls of a case.
struct SampleSettings {
    const char* name;
    std::int32_t pixelRepresentation;
    std::int32_t highBit;
    float slope;
    float intercept;
    double windows[3][2];  // centre, width
};

inline void RunWindowLevel(IWindowLevel* level, Recorder& rec, const FormatCase& format)
{
    static const ImageSize kSizes[] = {{16, 16}, {23, 37}, {61, 64}, {1, 40}};
    // The windows go beyond the plain middle range on purpose of coverage: widths of 1 and 0.5 are
    // next to a hard threshold, and a centre of -50 lies outside the 0 to 255 of the samples.
    static const SampleSettings k8[] = {
        {"plain", 0, 7, 1.0f, 0.0f, {{128.0, 256.0}, {100.5, 40.0}, {30.0, 1.0}}},
        {"wide", 0, 7, 1.0f, 0.0f, {{-50.0, 600.0}, {200.0, 0.5}, {255.0, 3.0}}},
    };
    static const SampleSettings k16[] = {
        {"unsigned12", 0, 11, 1.0f, 0.0f, {{2048.0, 4096.0}, {1000.0, 300.0}, {3000.0, 1.0}}},
        {"signed16", 1, 15, 1.0f, -1024.0f, {{40.0, 400.0}, {-500.0, 1500.0}, {0.0, 65536.0}}},
        {"rescaled", 0, 15, 0.5f, 10.0f, {{500.0, 800.0}, {16000.0, 100.0}, {0.0, 2.0}}},
    };
    const bool sixteen = format.sampleBytes == 2;
    const SampleSettings* settings = sixteen ? k16 : k8;
    // These counts must follow the lengths of k16 and k8, since the pointer above no longer
    // carries them.
    const std::size_t settingCount = sixteen ? 3 : 2;
    std::uint32_t seed = 200;
    for (const ImageSize& size : kSizes) {
        const std::size_t samples = static_cast<std::size_t>(size.height) * size.width * format.samplesPerPixel;
        for (std::size_t s = 0; s < settingCount; ++s) {
            const SampleSettings& st = settings[s];
            // 16-bit samples are cut to the setting's high bit, so "unsigned12" contains nothing
            // above 4095. 8-bit samples use all their bits and need no mask.
            const std::vector<unsigned char> source =
                sixteen ? MakeSamples16(samples, st.highBit, seed++) : MakeImage(samples, seed++);
            // Calls 0 to 2 apply the setting's windows, 3 the automatic window and 4 is the
            // refused one. Each call initializes again, so no window carries over from the line
            // before.
            for (int call = 0; call < 5; ++call) {
                rec.Begin(Prefix(format, "window", size) + " " + st.name + " call=" + std::to_string(call));
                rec.Bool("init", level->Initialize(format.samplesPerPixel, size.height, size.width,
                                                   st.pixelRepresentation, st.highBit, st.slope, st.intercept));
                const std::int32_t outputSize = level->GetOutputSize();
                rec.Int("outputSize", outputSize);
                GuardedBuffer destination(outputSize > 0 ? static_cast<std::size_t>(outputSize) : 0);
                std::int32_t result = 0;
                if (call < 3) {
                    result = level->ApplyWindow(source.data(), outputSize, destination.Data(), st.windows[call][0],
                                                st.windows[call][1]);
                } else if (call == 3) {
                    result = level->ApplyAutoWindow(source.data(), outputSize, destination.Data());
                } else {
                    // Told one byte too few: refused, though the window is still placed.
                    result = level->ApplyWindow(source.data(), outputSize - 1, destination.Data(), 77.0, 99.0);
                }
                rec.Int("result", result);
                // Read after the call, so these are the values the operation left in place,
                // including those an automatic window has chosen.
                rec.Double("center", level->GetWindowCenter());
                rec.Double("width", level->GetWindowWidth());
                rec.Text("error", level->GetErrorText());
                // A refused call leaves only fill bytes, so its digest depends on the size alone;
                // a partial write would change it.
                rec.Bytes("pixels", destination.Data(), destination.Size());
                Check(rec, destination);
                rec.End();
            }
        }
    }
}

inline void RunMagnifier(IMagnifier* magnifier, Recorder& rec, const FormatCase& format)
{
    static const ImageSize kSizes[] = {{61, 64}, {40, 48}};
    struct Display {
        double scale;
        double aspect;
    };
    static const Display kDisplays[] = {{1.0, 1.0}, {1.5, 1.0}, {1.0, 2.0}};
    struct LensCase {
        const char* name;
        RECT lens;
    };
    static const LensCase kLenses[] = {
        {"inside", {-16, -16, 16, 16}},
        {"edge", {10, -40, 50, -4}},    // slides back and is partly filled
        {"corner", {-60, -60, -20, -20}},
    };
    const bool sixteen = format.sampleBytes == 2;
    // 12-bit samples for the 16-bit format. The window below matches the range: centre 2048 and
    // width 4096 span 0 to 4095, as 128 and 256 span a byte.
    const std::int32_t highBit = sixteen ? 11 : 7;
    const double center = sixteen ? 2048.0 : 128.0;
    const double width = sixteen ? 4096.0 : 256.0;
    const int outBytes = format.samplesPerPixel;  // one byte per sample after the window
    std::uint32_t seed = 300;
    for (const ImageSize& size : kSizes) {
        const std::size_t samples = static_cast<std::size_t>(size.height) * size.width * format.samplesPerPixel;
        const std::vector<unsigned char> source = sixteen ? MakeSamples16(samples, highBit, seed++)
                                                          : MakeImage(samples, seed++);
        for (const Display& d : kDisplays) {
            for (const LensCase& lc : kLenses) {
                for (int call = 0; call < 4; ++call) {
                    char head[96];
                    std::snprintf(head, sizeof head, " scale=%g aspect=%g %s call=%d", d.scale, d.aspect, lc.name, call);
                    rec.Begin(Prefix(format, "magnify", size) + head);
                    rec.Bool("init", magnifier->Initialize(format.samplesPerPixel, size.height, size.width, highBit, 0,
                                                           d.scale, d.aspect, center, width, 1.0f, 0.0f));
                    // 0x1A5 is 421, more than one byte holds, so the digests of partly filled
                    // lenses also record what each format makes of such a value. It is set again
                    // after each Initialize.
                    magnifier->SetFillValue(0x1A5);
                    const RECT& lens = lc.lens;
                    rec.Int("region", magnifier->GetRegionSize(lens));
                    RECT placed = {-1, -1, -1, -1};
                    rec.Bool("placeOk", magnifier->PlaceLens(lens, &placed));
                    rec.Rect("placed", placed);
                    // The display rectangle of the lens bounds the picture: exactly that much room.
                    const std::int32_t rw = lens.right - lens.left;
                    const std::int32_t rh = lens.bottom - lens.top;
                    // The width is rounded twice, after the aspect and after the scale; the height
                    // only once. For the "edge" lens, 40 x 36, with aspect 2 and scale 1 this
                    // gives trunc(20.5) = 20 by 36, so 720 bytes per sample of a pixel.
                    const double a = std::trunc(rw / d.aspect + 0.5);
                    const std::size_t w = static_cast<std::size_t>(std::trunc(a * d.scale + 0.5));
                    const std::size_t h = static_cast<std::size_t>(std::trunc(rh * d.scale + 0.5));
                    GuardedBuffer destination(w * h * static_cast<std::size_t>(outBytes));
                    // Calls 0 and 1 use 2.0 and differ only in the last argument, call 2 passes
                    // its own window, and call 3 ignores this value and passes a factor of 0.0.
                    const double factor = call == 2 ? 1.5 : 2.0;
                    std::int32_t result = 0;
                    if (call < 2) {
                        result = magnifier->Magnify(source.data(), lens, destination.Data(), factor, call == 1);
                    } else if (call == 2) {
                        result = magnifier->MagnifyWithWindow(source.data(), lens, destination.Data(), factor,
                                                              center / 2, width / 3);
                    } else {
                        result = magnifier->Magnify(source.data(), lens, destination.Data(), 0.0, false);
                    }
                    rec.Int("result", result);
                    rec.Text("error", magnifier->GetErrorText());
                    // The result packs the picture's two side lengths into 16 bits each. Only
                    // their product is needed, so it does not matter which half is which:
                    // 0x00300020 stands for 48 * 32 pixels. A result of 0 gives an empty digest.
                    const std::size_t produced = static_cast<std::size_t>(result & 0xFFFF) *
                                                 static_cast<std::size_t>((result >> 16) & 0xFFFF) *
                                                 static_cast<std::size_t>(outBytes);
                    // Checked before hashing, because a larger picture would make the digest read
                    // past the buffer.
                    if (produced <= destination.Size()) {
                        rec.Bytes("pixels", destination.Data(), produced);
                    } else {
                        rec.Fail("picture-larger-than-display-rectangle");
                    }
                    Check(rec, destination);
                    rec.End();
                }
            }
        }
    }
}

// Flips work in place, so the guarded buffer is both source and result and starts as a copy of the
// image. If a flip is refused, the digest is that of the unchanged image, not of fill bytes.
template <typename FlipInterface>
void RunFlip(FlipInterface* flip, Recorder& rec, const FormatCase& format, const char* operation)
{
    // The last two sizes put the side below 16 once in the rows and once in the columns, so both
    // directions are recorded for such images.
    static const ImageSize kSizes[] = {{16, 16}, {23, 37}, {61, 64}, {15, 40}, {40, 15}};
    std::uint32_t seed = 400;
    for (const ImageSize& size : kSizes) {
        rec.Begin(Prefix(format, operation, size));
        const std::size_t bytes = static_cast<std::size_t>(size.height) * size.width * format.pixelBytes;
        const std::vector<unsigned char> image = MakeImage(bytes, seed++);
        GuardedBuffer buffer(bytes);
        std::memcpy(buffer.Data(), image.data(), bytes);
        flip->Initialize(size.height, size.width);
        rec.Int("result", flip->Flip(buffer.Data(), 7));
        rec.Text("error", flip->GetErrorText());
        rec.Bytes("pixels", buffer.Data(), buffer.Size());
        Check(rec, buffer);
        rec.End();
    }
}

// Calls large enough to be split over threads (when more than one is allowed),
// so that the digests compare the split results too, for every operation that
// splits: a zoom and a bicubic zoom that enlarge, a quarter turn, a window and
// both flips, each through an object of its own.
inline void RunLargeCalls(CreateObjectFunction create, Recorder& rec, const FormatCase& format)
{
    // 2.4 million pixels. The source image is shared by the geometric operations below, which only
    // read it or work on a copy.
    const ImageSize size = {1500, 1600};
    const std::size_t pixels = static_cast<std::size_t>(size.height) * size.width;
    const std::vector<unsigned char> image = MakeImage(pixels * format.pixelBytes, 500);
    if (auto* zoom = Create<IZoom>(create, rec, format, IID_IZoom, "IZoom")) {
        rec.Begin(Prefix(format, "large-zoom", size));
        // The visible part is 1400 x 1300 of a zoomed image of 2720 x 2550, so the clipping
        // offsets take part in the split as well.
        zoom->Initialize(-700, -650, 700, 650, size.height, size.width);
        const std::int32_t bytes = zoom->GetBufferSize(1.7);
        GuardedBuffer destination(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
        rec.Int("written", zoom->Zoom(image.data(), destination.Data(), 1.7));
        rec.Bytes("pixels", destination.Data(), destination.Size());
        Check(rec, destination);
        rec.End();
        zoom->Release();
    }
    if (auto* zoom = Create<IBicubicZoom>(create, rec, format, IID_IBicubicZoom, "IBicubicZoom")) {
        rec.Begin(Prefix(format, "large-bicubic", size));
        zoom->Initialize(-700, -650, 700, 650, size.height, size.width);
        // Query and zoom must use the same pair of factors, since the geometry is fixed here.
        const std::int32_t bytes = zoom->GetBufferSizeXY(1.6, 1.9);
        GuardedBuffer destination(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
        rec.Int("written", zoom->ZoomXY(image.data(), destination.Data(), 1.6, 1.9));
        rec.Bytes("pixels", destination.Data(), destination.Size());
        Check(rec, destination);
        rec.End();
        zoom->Release();
    }
    if (auto* rotate = Create<IRotate>(create, rec, format, IID_IRotate, "IRotate")) {
        for (const double angle : {90.0, 270.0}) {
            rec.Begin(Prefix(format, "large-rotate", size) + " angle=" + std::to_string(static_cast<int>(angle)));
            // The rectangle takes width before height, the image size after it height before
            // width.
            rotate->Initialize(0, 0, size.width, size.height, size.height, size.width);
            const std::int32_t bytes = rotate->GetBufferSize(angle);
            GuardedBuffer destination(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
            const std::int32_t written = rotate->Rotate(image.data(), destination.Data(), angle);
            rec.Int("written", written);
            // As in RunRotate, only the reported bytes count, and a failed turn digests nothing.
            rec.Bytes("pixels", destination.Data(), written > 0 ? static_cast<std::size_t>(written) : 0);
            Check(rec, destination);
            rec.End();
        }
        rotate->Release();
    }
    if (auto* level = Create<IWindowLevel>(create, rec, format, IID_IWindowLevel, "IWindowLevel")) {
        const std::size_t samples = pixels * format.samplesPerPixel;
        // Unmasked random bytes are enough here because the high bit passed below is 8 * 2 - 1 =
        // 15 or 8 - 1 = 7, which makes every stored bit significant.
        const std::vector<unsigned char> stored = MakeImage(samples * format.sampleBytes, 501);
        // Initialized once for both passes, so the automatic window runs on an object that has
        // already applied the fixed one.
        level->Initialize(format.samplesPerPixel, size.height, size.width, 0, format.sampleBytes * 8 - 1, 1.0f, 0.0f);
        for (const bool automatic : {false, true}) {
            rec.Begin(Prefix(format, automatic ? "large-auto-window" : "large-window", size));
            GuardedBuffer destination(samples);
            // One output byte per sample: three samples per pixel need 7200000 bytes, well inside
            // int32.
            const std::int32_t room = static_cast<std::int32_t>(samples);
            rec.Int("read", automatic ? level->ApplyAutoWindow(stored.data(), room, destination.Data())
                                      : level->ApplyWindow(stored.data(), room, destination.Data(),
                                                           format.sampleBytes == 2 ? 30000.0 : 120.0,
                                                           format.sampleBytes == 2 ? 20000.0 : 150.0));
            rec.Bytes("pixels", destination.Data(), destination.Size());
            Check(rec, destination);
            rec.End();
        }
        level->Release();
    }
    if (auto* flip = Create<IFlipVertical>(create, rec, format, IID_IFlipVertical, "IFlipVertical")) {
        // Created before the line is begun, because a failing Create prints a line of its own. If
        // it fails, the flips are skipped but the first object is still released below.
        auto* mirror = Create<IFlipHorizontal>(create, rec, format, IID_IFlipHorizontal, "IFlipHorizontal");
        if (mirror != nullptr) {
            rec.Begin(Prefix(format, "large-flips", size));
            GuardedBuffer buffer(image.size());
            std::memcpy(buffer.Data(), image.data(), image.size());
            flip->Initialize(size.height, size.width);
            mirror->Initialize(size.height, size.width);
            rec.Int("vertical", flip->Flip(buffer.Data(), 1));
            // Works on the result of the vertical flip, so the single digest depends on both and
            // corresponds to half a turn of the image.
            rec.Int("horizontal", mirror->Flip(buffer.Data(), 1));
            rec.Bytes("pixels", buffer.Data(), buffer.Size());
            Check(rec, buffer);
            rec.End();
            mirror->Release();
        }
        flip->Release();
    }
}

// Runs every call for every format; returns the number of failures (objects that
// could not be created, writes outside a destination).
inline int RunDigestCalls(CreateObjectFunction create, std::FILE* out)
{
    // One recorder for the whole run, so failures add up over all formats.
    Recorder rec(out);
    for (const FormatCase& format : kFormats) {
        // Each operation gets one object per format, reused for all its cases and released before
        // the next is created. An object that cannot be created costs its own lines only; the rest
        // still run. The fixed order of these blocks keeps two outputs aligned for a diff.
        if (auto* zoom = Create<IZoom>(create, rec, format, IID_IZoom, "IZoom")) {
            RunZoom(zoom, rec, format, "zoom");
            zoom->Release();
        }
        if (auto* zoom = Create<IBicubicZoom>(create, rec, format, IID_IBicubicZoom, "IBicubicZoom")) {
            RunZoom(zoom, rec, format, "bicubic");
            zoom->Release();
        }
        if (auto* rotate = Create<IRotate>(create, rec, format, IID_IRotate, "IRotate")) {
            RunRotate(rotate, rec, format);
            rotate->Release();
        }
        if (auto* level = Create<IWindowLevel>(create, rec, format, IID_IWindowLevel, "IWindowLevel")) {
            RunWindowLevel(level, rec, format);
            level->Release();
        }
        if (auto* magnifier = Create<IMagnifier>(create, rec, format, IID_IMagnifier, "IMagnifier")) {
            RunMagnifier(magnifier, rec, format);
            magnifier->Release();
        }
        if (auto* flip = Create<IFlipVertical>(create, rec, format, IID_IFlipVertical, "IFlipVertical")) {
            RunFlip(flip, rec, format, "flip-vertical");
            flip->Release();
        }
        if (auto* flip = Create<IFlipHorizontal>(create, rec, format, IID_IFlipHorizontal, "IFlipHorizontal")) {
            RunFlip(flip, rec, format, "flip-horizontal");
            flip->Release();
        }
        RunLargeCalls(create, rec, format);
    }
    // Counts only what went through Fail. A method that returns false or sets an error text is an
    // ordinary result, to be judged by comparing outputs.
    return rec.failures;
}

}  // namespace ZYP_image::digest
