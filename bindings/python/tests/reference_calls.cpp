// The C++ side of the Python package's tests: runs calls that the tests
// describe on stdin through the module's interfaces, as a C++ host makes them,
// and writes every result and the bytes produced to stdout, so the tests can
// require the package to give the same.
//
//   reference_calls MODULE < cases
//
// A case is one line of words, the last the number of input bytes that follow
// the line's newline:
//   zoom|bicubic CLASS LEFT TOP RIGHT BOTTOM HEIGHT WIDTH FX FY XY BYTES
//   rotate CLASS LEFT TOP RIGHT BOTTOM ANGLE BYTES
//   window CLASS HEIGHT WIDTH REPRESENTATION HIGHBIT SLOPE INTERCEPT AUTO CENTER WIDTH BYTES
//   magnify CLASS HEIGHT WIDTH HIGHBIT REPRESENTATION SCALE ASPECT CENTER WIDTH SLOPE INTERCEPT FILL
//           LEFT TOP RIGHT BOTTOM FACTOR MODE CENTER2 WIDTH2 BYTES      (MODE 0 window, 1 auto, 2 with window)
//   flipv|fliph CLASS HEIGHT WIDTH RETURN BYTES
// CLASS is 0 8bit, 1 16bit, 2 24bit, 3 8bitThreeChannels. Each case answers
// with one line of key=value words, the last "bytes=N", and N bytes: what the
// call produced (nothing when it failed).
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ZYPDynamicOperations.h"

namespace {

using namespace ZYP_image;

// CLASS from a case indexes this table and the two below, so all three keep the same order. main
// refuses values outside 0 to 3, and no lookup checks again.
const CLSID* const kClasses[] = {&CLSID_ZYP8bit, &CLSID_ZYP16bit, &CLSID_ZYP24bit, &CLSID_ZYP8bitThreeChannels};
// Bytes per pixel of the picture RunMagnify receives, not of the input: 16bit counts 1 here. Input
// sizes come from the case line.
const int kPixelBytes[] = {1, 1, 3, 3};
// Passed to Initialize. The values equal those of kPixelBytes, but they count samples.
const int kSamplesPerPixel[] = {1, 1, 3, 3};

using GetClassObject = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
// Set once by main before the first case; Create calls it without a null check.
GetClassObject getClassObject = nullptr;

// Ends the process with status 2 on failure, so callers need no null check. The caller owns the
// returned reference. iid must be the id of Interface: the pointer passes through void*, so the
// compiler cannot catch a mismatch.
template <class Interface>
Interface* Create(int format, const IID& iid)
{
    IClassFactory* factory = nullptr;
    if (FAILED(getClassObject(*kClasses[format], IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        std::fprintf(stderr, "reference_calls: no class factory\n");
        std::exit(2);
    }
    void* object = nullptr;
    const HRESULT hr = factory->CreateInstance(nullptr, iid, &object);
    // Released before the result is examined, so both outcomes drop the factory; the new object
    // has its own reference.
    factory->Release();
    if (FAILED(hr) || object == nullptr) {
        std::fprintf(stderr, "reference_calls: no object: 0x%08X\n", static_cast<unsigned>(hr));
        std::exit(2);
    }
    return static_cast<Interface*>(object);
}

// Releases the interface at the end of the case.
template <class Interface>
struct Held {
    // The reference Create handed over. A copy of Held would release it twice, so each holder
    // stays a local of its Run function.
    Interface* p;
    ~Held()
    {
        if (p != nullptr) p->Release();
    }
    Interface* operator->() const { return p; }
};

// Joined by commas without spaces, so a rectangle stays one word of the answer line, such as
// 0,0,150,150.
std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Seventeen significant digits bring a double back exactly, so values can be compared for
// equality; 0.1 becomes 0.10000000000000001.
std::string DoubleText(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The count goes out before the bytes because they are raw and may contain newlines. Nothing
// follows them: the next answer starts directly after the last byte.
void Answer(const std::string& fields, const unsigned char* bytes, std::size_t count)
{
    std::cout << fields << " bytes=" << count << "\n";
    std::cout.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

// Serves both zoom interfaces, which need only share these method names. A nonzero XY selects the
// calls with two factors; otherwise FY is read and ignored.
template <class ZoomInterface>
void RunZoom(std::istringstream& words, int format, const std::vector<unsigned char>& input, const IID& iid)
{
    std::int32_t l, t, r, b, h, w, xy;
    double fx, fy;
    words >> l >> t >> r >> b >> h >> w >> fx >> fy >> xy;
    Held<ZoomInterface> zoom{Create<ZoomInterface>(format, iid)};
    zoom->Initialize(l, t, r, b, h, w);
    RECT rect = {0, 0, 0, 0};
    const bool ok = xy ? zoom->GetZoomRectXY(fx, fy, &rect) : zoom->GetZoomRect(fx, &rect);
    // Asked even when the rectangle failed, since the answer reports both.
    const std::int32_t size = xy ? zoom->GetBufferSizeXY(fx, fy) : zoom->GetBufferSize(fx);
    // A negative size must not reach the cast, where it would become an enormous allocation.
    std::vector<unsigned char> destination(size > 0 ? static_cast<std::size_t>(size) : 0);
    std::int32_t written = 0;
    if (ok && size > 0) {
        written = xy ? zoom->ZoomXY(input.data(), destination.data(), fx, fy)
                     : zoom->Zoom(input.data(), destination.data(), fx);
    }
    // On success the whole buffer is sent, not just the written count; bytes the call left alone
    // show as the vector's initial zeros.
    Answer("ok=" + std::to_string(ok) + " rect=" + RectText(rect) + " size=" + std::to_string(size) +
               " written=" + std::to_string(written) + " error=\"" + zoom->GetErrorText() + "\"",
           destination.data(), written > 0 ? destination.size() : 0);
}

void RunRotate(std::istringstream& words, int format, const std::vector<unsigned char>& input)
{
    std::int32_t l, t, r, b;
    double angle;
    words >> l >> t >> r >> b >> angle;
    Held<IRotate> rotate{Create<IRotate>(format, IID_IRotate)};
    // The case gives no image size, so it is taken from the rectangle: (0, 0)-(100, 60) means 60
    // rows of 100 pixels.
    rotate->Initialize(l, t, r, b, b - t, r - l);
    RECT rect = {0, 0, 0, 0};
    const bool ok = rotate->GetRotateRect(angle, &rect);
    const std::int32_t size = rotate->GetBufferSize(angle);
    std::vector<unsigned char> destination(size > 0 ? static_cast<std::size_t>(size) : 0);
    const std::int32_t written = ok && size > 0 ? rotate->Rotate(input.data(), destination.data(), angle) : 0;
    // Unlike RunZoom, this sends only as many bytes as Rotate reports, since the buffer may be
    // larger.
    Answer("ok=" + std::to_string(ok) + " rect=" + RectText(rect) + " size=" + std::to_string(size) +
               " written=" + std::to_string(written) + " error=\"" + rotate->GetErrorText() + "\"",
           destination.data(), written > 0 ? static_cast<std::size_t>(written) : 0);
}

void RunWindow(std::istringstream& words, int format, const std::vector<unsigned char>& input)
{
    std::int32_t h, w, representation, highBit, automatic;
    double slope, intercept, center, width;
    words >> h >> w >> representation >> highBit >> slope >> intercept >> automatic >> center >> width;
    Held<IWindowLevel> level{Create<IWindowLevel>(format, IID_IWindowLevel)};
    // A false result does not end the case; the output size alone decides whether a window is
    // applied.
    const bool init = level->Initialize(kSamplesPerPixel[format], h, w, representation, highBit,
                                        static_cast<float>(slope), static_cast<float>(intercept));
    const std::int32_t size = level->GetOutputSize();
    std::vector<unsigned char> destination(size > 0 ? static_cast<std::size_t>(size) : 0);
    const std::int32_t read = size <= 0 ? 0
                              : automatic ? level->ApplyAutoWindow(input.data(), size, destination.data())
                                          : level->ApplyWindow(input.data(), size, destination.data(), center, width);
    // Centre and width are asked after the call, so a window set by the call itself shows in the
    // answer.
    Answer("init=" + std::to_string(init) + " size=" + std::to_string(size) + " read=" + std::to_string(read) +
               " center=" + DoubleText(level->GetWindowCenter()) + " width=" + DoubleText(level->GetWindowWidth()) +
               " error=\"" + level->GetErrorText() + "\"",
           destination.data(), read > 0 ? destination.size() : 0);
}

void RunMagnify(std::istringstream& words, int format, const std::vector<unsigned char>& input)
{
    std::int32_t h, w, highBit, representation, fill, mode;
    double scale, aspect, center, width, slope, intercept, factor, center2, width2;
    RECT lens;
    // HIGHBIT comes before REPRESENTATION here, the reverse of a window case. The second centre
    // and width are always read but used only in mode 2.
    words >> h >> w >> highBit >> representation >> scale >> aspect >> center >> width >> slope >> intercept >> fill >>
        lens.left >> lens.top >> lens.right >> lens.bottom >> factor >> mode >> center2 >> width2;
    Held<IMagnifier> magnifier{Create<IMagnifier>(format, IID_IMagnifier)};
    magnifier->Initialize(kSamplesPerPixel[format], h, w, highBit, representation, scale, aspect, center, width,
                          static_cast<float>(slope), static_cast<float>(intercept));
    magnifier->SetFillValue(fill);
    RECT placed = {0, 0, 0, 0};
    // The placed rectangle is only reported; the calls below get the lens as the case gave it.
    magnifier->PlaceLens(lens, &placed);
    const std::int32_t region = magnifier->GetRegionSize(lens);
    // The lens's display rectangle, which the header says the picture never exceeds.
    const double a = std::trunc((lens.right - lens.left) / aspect + 0.5);
    // Rounding happens twice, and the order matters: a lens 101 wide with aspect 2 and scale 1.5
    // gives 51, then 77, while rounding once would give 76.
    const double pw = std::trunc(a * scale + 0.5);
    const double ph = std::trunc((lens.bottom - lens.top) * scale + 0.5);
    // A zero, negative or NaN side fails these comparisons and leaves the buffer empty, which
    // skips the call below.
    std::vector<unsigned char> destination(
        pw > 0 && ph > 0 ? static_cast<std::size_t>(pw * ph) * static_cast<std::size_t>(kPixelBytes[format]) : 0);
    std::int32_t result = 0;
    if (!destination.empty()) {
        result = mode == 2 ? magnifier->MagnifyWithWindow(input.data(), lens, destination.data(), factor, center2,
                                                          width2)
                           : magnifier->Magnify(input.data(), lens, destination.data(), factor, mode == 1);
    }
    // The result packs the width in the low 16 bits and the height above them: 9830477 is 77 x
    // 150. The product means nothing for a negative result, so it is used only when the result is
    // positive.
    const std::size_t picture =
        static_cast<std::size_t>(result & 0xFFFF) * static_cast<std::size_t>(result >> 16) * kPixelBytes[format];
    Answer("result=" + std::to_string(result) + " placed=" + RectText(placed) + " region=" + std::to_string(region) +
               " error=\"" + magnifier->GetErrorText() + "\"",
           destination.data(), result > 0 ? picture : 0);
}

// Flip works in place, so the buffer is taken by value and is both input and output.
template <class FlipInterface>
void RunFlip(std::istringstream& words, int format, std::vector<unsigned char> buffer, const IID& iid)
{
    std::int32_t h, w, returnValue;
    words >> h >> w >> returnValue;
    Held<FlipInterface> flip{Create<FlipInterface>(format, iid)};
    flip->Initialize(h, w);
    const std::int32_t result = flip->Flip(buffer.data(), returnValue);
    // Any nonzero result counts as success, negative ones too. Flip returns RETURN when it
    // succeeds, so a case with RETURN 0 gets no bytes.
    Answer("result=" + std::to_string(result) + " error=\"" + flip->GetErrorText() + "\"", buffer.data(),
           result != 0 ? buffer.size() : 0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: reference_calls MODULE < cases\n");
        return 2;
    }
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a case. The module
    // is never closed, which keeps getClassObject valid to the end.
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr || (getClassObject = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"))) ==
                                 nullptr) {
        std::fprintf(stderr, "reference_calls: cannot load %s\n", argv[1]);
        return 2;
    }
    // getline consumes the newline, so the read below starts at the first input byte. A wrong
    // count would make the next line start inside the data.
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string operation;
        int format = -1;
        words >> operation >> format;
        // Taken from the end of the line because the number of words before it depends on the
        // operation: "flipv 0 17 20 1 340" gives 340. Nothing may follow the count, not even a
        // space.
        const std::size_t bytes = std::stoul(line.substr(line.find_last_of(' ') + 1));
        std::vector<unsigned char> input(bytes);
        std::cin.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(bytes));
        // Tested after the read, so input that ends early is caught here too.
        if (format < 0 || format > 3 || !std::cin) {
            std::fprintf(stderr, "reference_calls: bad case: %s\n", line.c_str());
            return 2;
        }
        if (operation == "zoom") {
            RunZoom<IZoom>(words, format, input, IID_IZoom);
        } else if (operation == "bicubic") {
            RunZoom<IBicubicZoom>(words, format, input, IID_IBicubicZoom);
        } else if (operation == "rotate") {
            RunRotate(words, format, input);
        } else if (operation == "window") {
            RunWindow(words, format, input);
        } else if (operation == "magnify") {
            RunMagnify(words, format, input);
        } else if (operation == "flipv") {
            // The move avoids a copy; input is not used again and the next case makes a new one.
            RunFlip<IFlipVertical>(words, format, std::move(input), IID_IFlipVertical);
        } else if (operation == "fliph") {
            RunFlip<IFlipHorizontal>(words, format, std::move(input), IID_IFlipHorizontal);
        } else {
            std::fprintf(stderr, "reference_calls: unknown operation %s\n", operation.c_str());
            return 2;
        }
    }
    // Flushed before the test, so a failed write still turns into exit status 1.
    std::cout.flush();
    return std::cout ? 0 : 1;
}
