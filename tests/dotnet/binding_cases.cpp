// The C++ side of the .NET binding's comparison: every interface of every
// class called on fixed inputs, one line per result. BindingCases.cs makes the
// same calls through the managed API; the two outputs must be identical.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZYPDynamicOperations.h"

using namespace ZYP_image;

namespace {

// Builds two pseudo-random images for each pixel format, creates one library object, and passes
// its seven interfaces to the case functions, which print every outcome through Line. Line puts
// the global prefix before each call name, so a case function sets prefix before it prints.
// Pictures appear as a length and hash, rectangles as their four edges, and refusals as the
// interface's own error text. Case order, labels and seeds all shape the output, so changing one
// here changes what the managed side has to print.
constexpr std::int32_t kHeight = 37;
constexpr std::int32_t kWidth = 53;

// Sizes one pixel in two ways, because the two groups of interfaces get different buffers. For
// "16bit" the zoom, rotate and flip input has 1 byte per pixel, 37 * 53 = 1961 bytes, while the
// window level and magnifier input has 1 * 2 bytes, 3922 in all.
struct Format {
    const char* name;
    CLSID clsid;
    int pixelBytes;       // zoom, rotate, flips
    int samplesPerPixel;  // window level, magnifier
    int sampleBytes;
};

constexpr Format kFormats[] = {
    {"8bit", CLSID_ZYP8bit, 1, 1, 1},
    {"16bit", CLSID_ZYP16bit, 1, 1, 2},
    {"24bit", CLSID_ZYP24bit, 3, 3, 1},
    {"8bitThreeChannels", CLSID_ZYP8bitThreeChannels, 3, 3, 1},
};

// The same pseudo-random bytes as BindingCases.cs.
std::vector<unsigned char> Bytes(std::size_t count, std::uint32_t seed)
{
    std::vector<unsigned char> bytes(count);
    for (auto& b : bytes) {
        // Unsigned 32-bit arithmetic wraps, which the sequence relies on. Seed 1 becomes
        // 1103527590; shifted right by 16 that is 16838, whose low byte, 198, is the first byte
        // returned.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    return bytes;
}

// Reduces a buffer to its length and a 32-bit FNV-1a hash, so a whole picture fits on one line.
// The order of bytes matters, and a count of 0 leaves the starting hash, printed as "0 bytes
// 811C9DC5".
std::string Sum(const unsigned char* bytes, std::size_t count)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    char text[32];
    std::snprintf(text, sizeof text, "%zu bytes %08X", count, hash);
    return text;
}

std::string Rect(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", int(r.left), int(r.top), int(r.right), int(r.bottom));
    return text;
}

// Prints the raw 64 bits of a double, so neither side's decimal formatting can hide or invent a
// difference: 1.0 gives 3FF0000000000000, and -0.0 differs from 0.0.
std::string Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char text[24];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
    return text;
}

std::string Failed(const char* text) { return std::string("failed: ") + text; }

// Shared by all the case functions; it keeps its last value until one of them replaces it.
std::string prefix;
void Line(const std::string& call, const std::string& result)
{
    std::printf("%s %s: %s\n", prefix.c_str(), call.c_str(), result.c_str());
}

// One display rectangle and its zoom factors. With xy false only factorX is passed on and factorY
// goes unused; with xy true the XY methods receive both.
struct ZoomCase {
    RECT display;
    double factorX;
    double factorY;
    bool xy;
};

constexpr ZoomCase kZoomCases[] = {
    {{0, 0, 53, 37}, 1.0, 1.0, false},    {{10, 20, 110, 100}, 1.7, 1.7, false},
    {{10, 20, 110, 100}, 3.0, 3.0, false}, {{-40, -30, 60, 50}, 2.5, 1.25, true},
    {{0, 0, 64, 64}, 0.5, 0.75, true},    {{0, 0, 64, 64}, 0.2, 0.2, false},
};

// A template so that IZoom and IBicubicZoom run through identical calls. In each case a failure
// text is fetched straight after the call that failed, before another call on the interface.
template <class Zoom>
void ZoomCases(Zoom* zoom, const char* name, const Format& f, const std::vector<unsigned char>& image)
{
    prefix = std::string(f.name) + " " + name;
    // Has to stay ahead of the loop, whose first step initializes the interface. A negative size
    // means failure here, while Zoom and ZoomXY report it as 0.
    const std::int32_t early = zoom->GetBufferSize(2.0);
    Line("GetBufferSize before Initialize", early < 0 ? Failed(zoom->GetErrorText()) : std::to_string(early));
    int n = 0;
    for (const ZoomCase& c : kZoomCases) {
        prefix = std::string(f.name) + " " + name + " case " + std::to_string(n++);
        zoom->Initialize(c.display.left, c.display.top, c.display.right, c.display.bottom, kHeight, kWidth);
        RECT rect{};
        const bool placed = c.xy ? zoom->GetZoomRectXY(c.factorX, c.factorY, &rect) : zoom->GetZoomRect(c.factorX, &rect);
        Line("GetZoomRect", placed ? Rect(rect) : Failed(zoom->GetErrorText()));
        const std::int32_t size = c.xy ? zoom->GetBufferSizeXY(c.factorX, c.factorY) : zoom->GetBufferSize(c.factorX);
        if (size < 0) {
            Line("GetBufferSize", Failed(zoom->GetErrorText()));
            // A negative size must not reach the vector below, where it would turn into an
            // enormous unsigned length.
            continue;
        }
        Line("GetBufferSize", std::to_string(size));
        std::vector<unsigned char> out(size);
        const std::int32_t written = c.xy ? zoom->ZoomXY(image.data(), out.data(), c.factorX, c.factorY)
                                          : zoom->Zoom(image.data(), out.data(), c.factorX);
        // Hashes only the bytes reported as written, not the whole buffer.
        Line("Zoom", written == 0 ? Failed(zoom->GetErrorText()) : Sum(out.data(), written));
    }
}

// Initializes once and runs all the angles on that state. The display rectangle has the image's
// own size but starts at (5, 7), so it ends at (58, 44).
void RotateCases(IRotate* rotate, const Format& f, const std::vector<unsigned char>& image)
{
    rotate->Initialize(5, 7, 5 + kWidth, 7 + kHeight, kHeight, kWidth);
    for (double angle : {0.0, 90.0, 180.0, 270.0, 45.0}) {
        prefix = std::string(f.name) + " IRotate " + std::to_string(static_cast<int>(angle));
        RECT rect{};
        Line("GetRotateRect", rotate->GetRotateRect(angle, &rect) ? Rect(rect) : Failed(rotate->GetErrorText()));
        const std::int32_t size = rotate->GetBufferSize(angle);
        if (size < 0) {
            Line("GetBufferSize", Failed(rotate->GetErrorText()));
            continue;
        }
        Line("GetBufferSize", std::to_string(size));
        std::vector<unsigned char> out(size);
        const std::int32_t written = rotate->Rotate(image.data(), out.data(), angle);
        Line("Rotate", written == 0 ? Failed(rotate->GetErrorText()) : Sum(out.data(), written));
    }
}

// How stored samples are to be read, plus two windows. Each pair is handed to the library in the
// order it is written; the first also initializes the magnifier and the second goes to
// MagnifyWithWindow.
struct Samples {
    std::int32_t pixelRepresentation;
    std::int32_t highBit;
    float slope;
    float intercept;
    double windows[2][2];
};

void WindowLevelCases(IWindowLevel* level, const Format& f, const Samples& s, const std::vector<unsigned char>& stored,
                      const std::string& name)
{
    prefix = std::string(f.name) + " IWindowLevel " + name;
    const bool ok = level->Initialize(f.samplesPerPixel, kHeight, kWidth, s.pixelRepresentation, s.highBit, s.slope,
                                      s.intercept);
    Line("Initialize", ok ? "ok" : Failed(level->GetErrorText()));
    const std::int32_t size = level->GetOutputSize();
    Line("GetOutputSize", std::to_string(size));
    // One buffer serves both windows and the automatic one. Each hash covers all of it, so any
    // byte a call leaves alone shows the previous call's value.
    std::vector<unsigned char> out(size);
    for (const auto& w : s.windows) {
        const std::int32_t read = level->ApplyWindow(stored.data(), size, out.data(), w[0], w[1]);
        Line("ApplyWindow", read == 0 ? Failed(level->GetErrorText()) : std::to_string(read) + " read, " + Sum(out.data(), size));
    }
    const std::int32_t read = level->ApplyAutoWindow(stored.data(), size, out.data());
    Line("ApplyAutoWindow", read == 0 ? Failed(level->GetErrorText()) : std::to_string(read) + " read, " + Sum(out.data(), size));
    // Read after ApplyAutoWindow, so these lines report the window as it stands after that call.
    Line("window", Bits(level->GetWindowCenter()) + " " + Bits(level->GetWindowWidth()));
    // Kept last because it initializes the interface again with another height; the next run
    // starts with its own Initialize.
    Line("Initialize 1 row", level->Initialize(f.samplesPerPixel, 1, kWidth, s.pixelRepresentation, s.highBit, s.slope,
                                               s.intercept)
                                 ? "ok"
                                 : Failed(level->GetErrorText()));
}

// The bytes the header says a lens's picture may take.
std::size_t PictureBytes(const RECT& lens, double scale, double aspect, const Format& f)
{
    // The width is rounded twice, first after the aspect and then after the scale, and the order
    // matters. A lens 6 wide gives 6 / 0.8 = 7.5, rounded to 8, then 8 * 1.25 = 10; a single
    // rounding at the end would give 9. Adding 0.5 before truncating rounds to nearest for sizes
    // that are not negative.
    const double a = static_cast<double>(static_cast<std::int64_t>((static_cast<double>(lens.right) - lens.left) / aspect + 0.5));
    const auto w = static_cast<std::int64_t>(a * scale + 0.5);
    const auto h = static_cast<std::int64_t>((static_cast<double>(lens.bottom) - lens.top) * scale + 0.5);
    // Output takes one byte per sample even for 16-bit input. The 24 x 20 lens becomes 38 x 25,
    // which is 950 bytes, or 2850 with three samples.
    return static_cast<std::size_t>(w * h * (f.samplesPerPixel == 3 ? 3 : 1));
}

void MagnifierCases(IMagnifier* magnifier, const Format& f, const Samples& s, const std::vector<unsigned char>& stored)
{
    const double scale = 1.25;
    const double aspect = 0.8;
    // The high bit precedes the pixel representation here, the reverse of the IWindowLevel call.
    // Both are std::int32_t, so swapping them would still compile.
    magnifier->Initialize(f.samplesPerPixel, kHeight, kWidth, s.highBit, s.pixelRepresentation, scale, aspect,
                          s.windows[0][0], s.windows[0][1], s.slope, s.intercept);
    magnifier->SetFillValue(0x1234);
    constexpr RECT kLenses[] = {{-10, -8, 14, 12}, {20, 10, 40, 30}, {-3, -3, 3, 3}};
    int n = 0;
    for (const RECT& lens : kLenses) {
        prefix = std::string(f.name) + " IMagnifier lens " + std::to_string(n++);
        RECT placed{};
        Line("PlaceLens", magnifier->PlaceLens(lens, &placed) ? Rect(placed) : Failed(magnifier->GetErrorText()));
        Line("GetRegionSize", std::to_string(magnifier->GetRegionSize(lens)));
        std::vector<unsigned char> out(PictureBytes(lens, scale, aspect, f));
        // The magnifier call is evaluated as an argument, so out and the error text already belong
        // to it when this runs.
        auto picture = [&](const char* call, std::int32_t result) {
            if (result == 0) return Line(call, Failed(magnifier->GetErrorText()));
            const int w = result & 0xFFFF;
            // A result packs the width in the low 16 bits and the height in the high 16: 38 x 25
            // arrives as 0x00190026. Shifting as unsigned keeps a height of 0x8000 or more from
            // turning negative.
            const int h = static_cast<int>(static_cast<std::uint32_t>(result) >> 16);
            Line(call, std::to_string(w) + " x " + std::to_string(h) + ", " +
                           Sum(out.data(), static_cast<std::size_t>(w) * h * (f.samplesPerPixel == 3 ? 3 : 1)));
        };
        picture("Magnify", magnifier->Magnify(stored.data(), lens, out.data(), 2.0, false));
        picture("Magnify auto", magnifier->Magnify(stored.data(), lens, out.data(), 2.0, true));
        picture("MagnifyWithWindow", magnifier->MagnifyWithWindow(stored.data(), lens, out.data(), 3.0, s.windows[1][0],
                                                                  s.windows[1][1]));
        picture("Magnify factor 0", magnifier->Magnify(stored.data(), lens, out.data(), 0.0, false));
    }
}

template <class Flip>
void FlipCases(Flip* flip, const char* name, const Format& f, const std::vector<unsigned char>& image)
{
    prefix = std::string(f.name) + " " + name;
    for (std::int32_t height : {kHeight, 15}) {
        // Flip works in place, so each height starts from a fresh copy. With 15 rows the hash
        // still covers all 37, which also exposes any change past the fifteenth.
        std::vector<unsigned char> buffer = image;
        flip->Initialize(height, kWidth);
        const std::int32_t result = flip->Flip(buffer.data(), 1);
        Line("Flip " + std::to_string(height) + " rows",
             result == 0 ? Failed(flip->GetErrorText()) : Sum(buffer.data(), buffer.size()));
    }
}

// Interface and iid must name the same interface, since the cast from void* checks nothing. The
// returned pointer carries a reference that the caller has to release.
template <class Interface>
Interface* Query(IUnknown* object, const IID& iid)
{
    void* p = nullptr;
    object->QueryInterface(iid, &p);
    return static_cast<Interface*>(p);
}

}  // namespace

// Stops with exit code 1 at the first format whose object cannot be created; lines of earlier
// formats are already printed by then.
int main()
{
    for (const Format& f : kFormats) {
        IClassFactory* factory = nullptr;
        IUnknown* object = nullptr;
        if (FAILED(DllGetClassObject(f.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
            FAILED(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)))) {
            std::printf("no object of %s\n", f.name);
            return 1;
        }
        factory->Release();

        const std::size_t pixels = static_cast<std::size_t>(kHeight) * kWidth;
        const std::vector<unsigned char> image = Bytes(pixels * f.pixelBytes, 1);
        // A different seed from image, so the two buffers do not simply repeat each other's bytes.
        const std::vector<unsigned char> stored = Bytes(pixels * f.samplesPerPixel * f.sampleBytes, 2);

        auto* zoom = Query<IZoom>(object, IID_IZoom);
        auto* bicubic = Query<IBicubicZoom>(object, IID_IBicubicZoom);
        auto* rotate = Query<IRotate>(object, IID_IRotate);
        auto* level = Query<IWindowLevel>(object, IID_IWindowLevel);
        auto* magnifier = Query<IMagnifier>(object, IID_IMagnifier);
        auto* vertical = Query<IFlipVertical>(object, IID_IFlipVertical);
        auto* horizontal = Query<IFlipHorizontal>(object, IID_IFlipHorizontal);

        ZoomCases(zoom, "IZoom", f, image);
        ZoomCases(bicubic, "IBicubicZoom", f, image);
        RotateCases(rotate, f, image);
        // Unsigned 8 or 12 bits, and for 16 bits also signed samples with an intercept.
        const Samples plain = f.sampleBytes == 2 ? Samples{0, 11, 1.0f, 0.0f, {{2048, 4096}, {1000, 300}}}
                                                 : Samples{0, 7, 1.0f, 0.0f, {{128, 256}, {100.5, 40}}};
        // Signed stored values; the slope decides whether they are read signed.
        const Samples signedSamples{1, 15, 1.0f, -1024.0f, {{0, 2000}, {-300, 800}}};
        const Samples rescaled{1, 15, 2.0f, 50000.0f, {{30000, 9000}, {-300, 800}}};
        WindowLevelCases(level, f, plain, stored, "unsigned");
        if (f.sampleBytes == 2) {
            WindowLevelCases(level, f, signedSamples, stored, "signed");
            WindowLevelCases(level, f, rescaled, stored, "rescaled");
        }
        MagnifierCases(magnifier, f, plain, stored);
        FlipCases(vertical, "IFlipVertical", f, image);
        FlipCases(horizontal, "IFlipHorizontal", f, image);

        // Gives back the reference from each Query; the one from CreateInstance is released
        // separately, after them.
        for (IUnknown* p : std::initializer_list<IUnknown*>{zoom, bicubic, rotate, level, magnifier, vertical, horizontal}) {
            p->Release();
        }
        object->Release();
    }
    return 0;
}
