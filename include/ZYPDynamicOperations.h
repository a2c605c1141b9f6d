// ZYPDynamicOperations: public header for host applications.
//
// Declares the seven operation interfaces, their interface identifiers and the
// four class identifiers. A host includes this header alone. On Windows the COM
// base types come from the system headers; elsewhere this header declares them
// with the COM binary layout of x86-64. docs/host-guide.md tells how to obtain
// objects and build a display pipeline; the comments here are the reference.
//
// Conventions of every interface:
// - One class per pixel format. An object carries all seven interfaces; ask for
//   each with QueryInterface. Every interface pointer holds one reference.
// - Image buffers hold rows packed with no padding, the first row in memory
//   being the bottom row shown. Bytes per pixel: 8bit 1; 16bit 2 (a little-endian
//   sample) where the window level and the magnifier read it, 1 (the display
//   bytes the window level made) everywhere else; 24bit 3 interleaved;
//   8bitThreeChannels three planes of 1 byte, plane k at k x width x height.
//   Results keep the format's layout; three bytes or planes keep their order.
// - RECT is left, top, right, bottom in display coordinates (y grows downward),
//   right and bottom exclusive. Sizes are int32, height before width.
// - Failures come back as results, never as exceptions: false, 0 from a pixel
//   method (nothing written), -1 from a size method. A null pointer argument is
//   such a failure. GetErrorText gives the object's own text, valid until its
//   next call: "" or one of "Initialization error", "Memory allocation error",
//   "Destination buffer too small".
// - Zoom, bicubic zoom and rotate produce at least 16 x 16 pixels and the flips
//   refuse less; everything they report fits int32.
// - Objects keep their settings between calls. They are apartment-threaded and
//   have no locks: one thread at a time uses an object. A large call may share
//   its work with the library's worker threads; it returns when they are done,
//   with the bytes one thread would give (ZYP_THREADS and ZYP_SIMD: the README).
#ifndef ZYP_DYNAMIC_OPERATIONS_H
#define ZYP_DYNAMIC_OPERATIONS_H

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#include <unknwn.h>
#else

typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::uint32_t DWORD;
typedef std::int32_t BOOL;
typedef std::int32_t HRESULT;
typedef void* LPVOID;
typedef void* HINSTANCE;
typedef void* HMODULE;
typedef wchar_t OLECHAR;
typedef OLECHAR* LPOLESTR;

// COM methods use the default calling convention on Linux x86-64.
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// No virtual destructor: COM objects are destroyed through Release.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

#endif  // !_WIN32

namespace ZYP_image {

// Interfaces. Methods stand in their table order, after the three IUnknown methods.

// Bilinear zoom: enlarges or shrinks the image by a factor per axis and
// produces the part of the zoomed image that a display rectangle shows. The
// zoomed image is centred on the rectangle's centre. Where it is no larger than
// the rectangle it is produced whole; where it is larger, exactly the
// rectangle's width (height) is produced: what a box of the rectangle's size
// centred on the display origin shows of it, or the part flush against an edge
// of the zoomed image that falls inside that box. Edges: where the zoomed
// image's top row or right column is produced (all of it, or a part flush
// against that edge), it shows the source's top row or right column; where the
// rectangle cuts the zoomed image before that edge, the produced part's top row
// or right column is interpolated at its own source position like the others.
// (IBicubicZoom instead counts pixels outside the image as black, so its uncut
// edges darken.) Geometry is kept: the first successful call with factors after
// Initialize fixes it, and later calls use it whatever factors they pass until
// the next Initialize. Call Initialize, then GetZoomRect and GetBufferSize, then
// Zoom, all with the same factor.
struct IZoom : public IUnknown {
    // The display rectangle (right, bottom exclusive) and the source's rows and
    // pixels per row. Always true; checks nothing; drops the kept geometry.
    virtual bool STDMETHODCALLTYPE Initialize(std::int32_t left, std::int32_t top, std::int32_t right,
                                              std::int32_t bottom, std::int32_t height, std::int32_t width) = 0;
    // factor for both axes (1.0: the same size, copied exactly). source: height x
    // width pixels; destination: GetBufferSize(factor) bytes, rows of the
    // produced width, to be drawn at GetZoomRect. Returns the bytes written, 0
    // when it fails (see GetBufferSize) with nothing written. Zoom(f) takes the
    // width's step for both axes and can differ slightly from ZoomXY(f, f).
    virtual std::int32_t STDMETHODCALLTYPE Zoom(const unsigned char* source, unsigned char* destination,
                                                double factor) = 0;
    // Where the produced image lies on the display. False, rect unchanged, when
    // the geometry fails.
    virtual bool STDMETHODCALLTYPE GetZoomRect(double factor, RECT* rect) = 0;
    // Produced width x height x bytes per pixel, the destination size of Zoom;
    // -1 before Initialize ("Initialization error"), when the produced width or
    // height is below 16 (also for factors <= 0 or not a number, a source without
    // pixels, sizes beyond int32; text ""), or when the column tables cannot be
    // allocated ("Memory allocation error").
    virtual std::int32_t STDMETHODCALLTYPE GetBufferSize(double factor) = 0;
    // The text the last geometry left: "", "Initialization error" or "Memory
    // allocation error"; kept geometry leaves it unchanged.
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;
    // As Zoom, factorX for the width and factorY for the height.
    virtual std::int32_t STDMETHODCALLTYPE ZoomXY(const unsigned char* source, unsigned char* destination,
                                                  double factorX, double factorY) = 0;
    virtual bool STDMETHODCALLTYPE GetZoomRectXY(double factorX, double factorY, RECT* rect) = 0;
    virtual std::int32_t STDMETHODCALLTYPE GetBufferSizeXY(double factorX, double factorY) = 0;

protected:
    ~IZoom() = default;
};

// Quarter turns for display about the image's centre. The rectangle given to
// Initialize is where the image lies on the display, one display pixel per
// image pixel: its width and height are the source's. The geometry is worked
// out afresh on every call; only exactly 0, 90, 180 and 270 degrees are
// accepted, and both sides must be at least 16. GetErrorText is always "".
struct IRotate : public IUnknown {
    // The source's place on the display; height and width are stored but unused
    // (the rectangle gives the size). Always true.
    virtual bool STDMETHODCALLTYPE Initialize(std::int32_t left, std::int32_t top, std::int32_t right,
                                              std::int32_t bottom, std::int32_t height, std::int32_t width) = 0;
    // angle in degrees: 90 turns counter-clockwise on the display (result row r,
    // column c = source row H-1-c, column r), 270 clockwise (source row c,
    // column W-1-r), 180 half a turn, 0 copies. source: H rows of W pixels;
    // destination: GetBufferSize(angle) bytes, not overlapping the source
    // (except at 0). Returns the result's bytes, turned width x height x bytes
    // per pixel, and writes no more; 0 when refused, nothing written.
    virtual std::int32_t STDMETHODCALLTYPE Rotate(const unsigned char* source, unsigned char* destination,
                                                  double angle) = 0;
    // 90 and 270: the turned rectangle about the same centre, (left + W/2 - H/2,
    // top + H/2 - W/2) with width H and height W (halves truncated); 0 and 180:
    // the Initialize rectangle. False, rect unchanged, when refused.
    virtual bool STDMETHODCALLTYPE GetRotateRect(double angle, RECT* rect) = 0;
    // Turned width x (turned height rounded up to a multiple of 4) x bytes per
    // pixel: at least what Rotate writes. -1 when refused.
    virtual std::int32_t STDMETHODCALLTYPE GetBufferSize(double angle) = 0;
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;

protected:
    ~IRotate() = default;
};

// Window level: maps stored samples to one display byte each through a window
// of centre and width, in stored units (for real values v = stored x slope +
// intercept, pass (centre - intercept) / slope and width / |slope|). Samples at
// or below low = trunc(centre - width/2) give 0, at or above high = trunc(low +
// width - 1) give 255, those between are spread linearly. 8bit, 24bit and
// 8bitThreeChannels read each byte as one unsigned sample; 16bit reads
// little-endian pairs, as signed values when real values can be negative (see
// Initialize). Output bytes follow the input order, so a 16bit result is the
// 8-bit image the other interfaces of that class take. GetErrorText is always "".
struct IWindowLevel : public IUnknown {
    // samplesPerPixel 1 (8bit, 16bit) or 3 (24bit, 8bitThreeChannels); rows and
    // pixels per row; pixelRepresentation 0 for unsigned stored values, else
    // signed; highBit the index of the highest stored bit (11 for 12 bits);
    // slope and intercept of the real values. 16-bit samples are read signed
    // when pixelRepresentation != 0 and 32768 x |slope| > intercept, or when it is
    // 0 and the smallest real value is negative (an intercept of -1024 does it).
    // True when width and height are at least 2; the values are kept either way.
    virtual bool STDMETHODCALLTYPE Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width,
                                              std::int32_t pixelRepresentation, std::int32_t highBit,
                                              float rescaleSlope, float rescaleIntercept) = 0;
    // Places the window (width <= 1 or not a number counts as 2; a window beyond
    // the samples' range slides to touch it) even when it then fails. Maps
    // GetOutputSize() samples from source to destination, which may be the same
    // buffer, and returns the source bytes read (1 or 2 per sample). 0 with
    // nothing written when destinationSize < GetOutputSize(), there are no
    // samples or their bytes exceed int32, or a pointer is null.
    virtual std::int32_t STDMETHODCALLTYPE ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                                       unsigned char* destination, double windowCenter,
                                                       double windowWidth) = 0;
    // As ApplyWindow with the window from the smallest to the largest sample
    // (unsigned 16-bit extremes rounded down to even; all equal: width 2). When
    // it fails nothing changes, the window included.
    virtual std::int32_t STDMETHODCALLTYPE ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                                           unsigned char* destination) = 0;
    // height x width x samplesPerPixel: the destination bytes; 0 when that is
    // below 1 or beyond int32.
    virtual std::int32_t STDMETHODCALLTYPE GetOutputSize() = 0;
    // The last centre and width asked for or computed (before any slide);
    // 128 and 256 at first, which map 8-bit samples to themselves.
    virtual double STDMETHODCALLTYPE GetWindowCenter() = 0;
    virtual double STDMETHODCALLTYPE GetWindowWidth() = 0;
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;

protected:
    ~IWindowLevel() = default;
};

// Magnifier: the picture of a lens over the image in one call. The lens region
// of the source is windowed (as IWindowLevel), its part beyond the image edge
// filled, and the whole enlarged by the class's bilinear zoom. Lens rectangles
// are in image pixels relative to the image's centre, y growing downward: the
// image covers x from -width/2 to width - width/2 (exclusive), y likewise with
// height (halves truncated). The picture keeps the format's display layout (1
// byte per pixel for 8bit and 16bit, 3 interleaved for 24bit, 3 planes for
// 8bitThreeChannels), bottom row first. Its destination must hold the lens's
// display rectangle: a = trunc((right - left) / aspectRatio + 0.5), then
// trunc(a x displayScale + 0.5) x trunc((bottom - top) x displayScale + 0.5)
// pixels; the picture produced is never larger. The object keeps its Initialize
// values, the fill value and a work buffer that only grows.
struct IMagnifier : public IUnknown {
    // The image (samplesPerPixel 1 for 8bit and 16bit, 3 for 24bit and
    // 8bitThreeChannels; rows; pixels per row), its samples as IWindowLevel takes
    // them (note highBit before pixelRepresentation here), the display scale
    // (multiplies the picture's size and magnification), the aspect ratio
    // (divides them horizontally) and the window that Magnify uses, in stored
    // units. Always true; checks nothing.
    virtual bool STDMETHODCALLTYPE Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width,
                                              std::int32_t highBit, std::int32_t pixelRepresentation,
                                              double displayScale, double aspectRatio, double windowCenter,
                                              double windowWidth, float rescaleSlope, float rescaleIntercept) = 0;
    // source: the whole image in its stored format (16bit: 2 bytes a sample).
    // The lens slides until its centre is on the image (see PlaceLens), and is
    // magnified by factor x displayScale (horizontally also / aspectRatio).
    // autoWindow: the windowed bytes are stretched again from their smallest to
    // their largest. Returns produced width + produced height x 65536; 0, the
    // destination untouched, when displayScale, aspectRatio or factor is not
    // above 0, the lens has no area, samplesPerPixel does not suit the class, a
    // pointer is null, the picture would be below 16 x 16, or the work buffer (3
    // bytes a lens pixel) cannot be had ("Memory allocation error").
    virtual std::int32_t STDMETHODCALLTYPE Magnify(const unsigned char* source, RECT lens, unsigned char* destination,
                                                   double factor, bool autoWindow) = 0;
    // As Magnify with this window (stored units) and no automatic stretch; the
    // window given to Initialize stays as it was.
    virtual std::int32_t STDMETHODCALLTYPE MagnifyWithWindow(const unsigned char* source, RECT lens,
                                                             unsigned char* destination, double factor,
                                                             double windowCenter, double windowWidth) = 0;
    // (right - left + 1) x (bottom - top + 1) x source bytes per pixel (1, 2, 3, 3):
    // both edges counted. Not the size of Magnify's destination. 0 for a region
    // with no rows or columns, -1 beyond int32.
    virtual std::int32_t STDMETHODCALLTYPE GetRegionSize(RECT lens) = 0;
    // "" or "Memory allocation error", from the last magnification.
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;
    // Its low byte fills the lens beyond the image edge; 0 at first.
    virtual void STDMETHODCALLTYPE SetFillValue(std::int32_t fillValue) = 0;
    // The lens as magnification places it: moved, keeping its size, until its
    // centre lies on the image. Writes it to *placed and returns true; false for
    // a null placed.
    virtual bool STDMETHODCALLTYPE PlaceLens(RECT lens, RECT* placed) = 0;

protected:
    ~IMagnifier() = default;
};

// Vertical flip: row i and row height-1-i change places, in the caller's
// buffer; 8bitThreeChannels flips each plane by itself.
struct IFlipVertical : public IUnknown {
    // Rows, then pixels per row.
    virtual void STDMETHODCALLTYPE Initialize(std::int32_t height, std::int32_t width) = 0;
    // buffer: height x width pixels, flipped in place. Returns returnValue
    // unchanged (pass a non-zero one to tell), 0 when width or height is below
    // 16, Initialize was never called or buffer is null; the buffer then stays as
    // it was.
    virtual std::int32_t STDMETHODCALLTYPE Flip(unsigned char* buffer, std::int32_t returnValue) = 0;
    // Always "".
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;

protected:
    ~IFlipVertical() = default;
};

// Horizontal flip: in every row pixel j and pixel width-1-j change places, in
// the caller's buffer; a 24bit pixel's three bytes move together.
struct IFlipHorizontal : public IUnknown {
    // Rows, then pixels per row.
    virtual void STDMETHODCALLTYPE Initialize(std::int32_t height, std::int32_t width) = 0;
    // buffer: height x width pixels, flipped in place. Returns returnValue
    // unchanged (pass a non-zero one to tell), 0 when width or height is below
    // 16, Initialize was never called or buffer is null; the buffer then stays as
    // it was.
    virtual std::int32_t STDMETHODCALLTYPE Flip(unsigned char* buffer, std::int32_t returnValue) = 0;
    // Always "".
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;

protected:
    ~IFlipHorizontal() = default;
};

// Bicubic zoom: IZoom's methods, placement and sizes with cubic convolution
// over 4 x 4 source pixels. Every produced row and column comes from its own
// source position, cut by the rectangle or not; pixels outside the image count
// as 0, so an uncut zoom darkens its outer rows and columns (IZoom shows the
// source's own edge rows and columns there). Unlike IZoom it keeps no geometry:
// every call works it out from its own factors. Failures leave "Initialization
// error" before Initialize and "Destination buffer too small" when the produced
// width or height would be below 16 (also for factors <= 0 or not a number, a
// source without pixels, sizes beyond int32). A call whose working memory
// cannot be had returns 0 and leaves "".
struct IBicubicZoom : public IUnknown {
    virtual bool STDMETHODCALLTYPE Initialize(std::int32_t left, std::int32_t top, std::int32_t right,
                                              std::int32_t bottom, std::int32_t height, std::int32_t width) = 0;
    virtual std::int32_t STDMETHODCALLTYPE Zoom(const unsigned char* source, unsigned char* destination,
                                                double factor) = 0;
    virtual bool STDMETHODCALLTYPE GetZoomRect(double factor, RECT* rect) = 0;
    virtual std::int32_t STDMETHODCALLTYPE GetBufferSize(double factor) = 0;
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;
    virtual std::int32_t STDMETHODCALLTYPE ZoomXY(const unsigned char* source, unsigned char* destination,
                                                  double factorX, double factorY) = 0;
    virtual bool STDMETHODCALLTYPE GetZoomRectXY(double factorX, double factorY, RECT* rect) = 0;
    virtual std::int32_t STDMETHODCALLTYPE GetBufferSizeXY(double factorX, double factorY) = 0;

protected:
    ~IBicubicZoom() = default;
};

// Interface identifiers.
inline constexpr IID IID_IZoom = {0x177CB161, 0x4113, 0x4167, {0xAD, 0xC8, 0xEA, 0xF8, 0xEE, 0x38, 0x5F, 0x07}};
inline constexpr IID IID_IRotate = {0x0B362257, 0x5374, 0x442A, {0xB6, 0x32, 0x50, 0x7E, 0x95, 0x2D, 0xF2, 0x27}};
inline constexpr IID IID_IWindowLevel = {0xA3165EE5, 0x6DED, 0x4921, {0xAB, 0x4A, 0x61, 0x95, 0x66, 0xAA, 0xE7, 0xE6}};
inline constexpr IID IID_IMagnifier = {0xB1DFE769, 0xBC9B, 0x4E31, {0xAD, 0xD1, 0x69, 0x97, 0xC5, 0x7C, 0x0F, 0x74}};
inline constexpr IID IID_IFlipVertical = {0xBB5F76E4, 0x2FC5, 0x4739, {0x89, 0xC7, 0xC9, 0x53, 0xE0, 0xD3, 0xB7, 0x5C}};
inline constexpr IID IID_IFlipHorizontal = {0x70B18A1E, 0x7B2F, 0x484E, {0x91, 0xCE, 0x63, 0xEE, 0xB0, 0xB4, 0x7E, 0x28}};
inline constexpr IID IID_IBicubicZoom = {0xE6DA9458, 0x133D, 0x41AD, {0x9F, 0xFA, 0x6C, 0x4B, 0x32, 0xB4, 0xA3, 0xCA}};

// Class identifiers, one class per pixel format. Their objects answer
// QueryInterface for IUnknown (the same pointer as IZoom) and the seven IIDs;
// anything else gives E_NOINTERFACE and a null out pointer (E_POINTER for a
// null out pointer, E_INVALIDARG for a null identifier). Their class factories
// refuse aggregation (CLASS_E_NOAGGREGATION) and give E_OUTOFMEMORY when an
// object cannot be built, the out pointer untouched in both cases. ProgIDs
// "ZYPDynamicOperations.1" and "ZYPDynamicOperations" name the last class.
inline constexpr CLSID CLSID_ZYP8bit = {0x3460C9A7, 0xEB87, 0x4AFE, {0x94, 0xB8, 0x65, 0x31, 0x67, 0x07, 0x70, 0x15}};
inline constexpr CLSID CLSID_ZYP16bit = {0xD32FA578, 0x1D2E, 0x4706, {0x9C, 0xCC, 0xF1, 0x03, 0x74, 0xB9, 0x4A, 0xA1}};
inline constexpr CLSID CLSID_ZYP24bit = {0xA2C4F9E0, 0xFBF0, 0x4588, {0xB8, 0xB0, 0xEC, 0x4F, 0x7B, 0x24, 0xCD, 0x95}};
inline constexpr CLSID CLSID_ZYP8bitThreeChannels = {0xB647A2C1, 0x7502, 0x4971, {0x95, 0xB1, 0x26, 0x4E, 0x25, 0xDC, 0x65, 0x3A}};

}  // namespace ZYP_image

// The library's only exports. Declared visible here so that the library's own
// definitions stay exported when everything else is built hidden.
//
// DllGetClassObject: a new class factory for one of the four classes, asked for
// as IClassFactory or IUnknown; CLASS_E_CLASSNOTAVAILABLE for another class,
// E_NOINTERFACE for another interface (out pointer null in both cases).
// DllCanUnloadNow: S_OK when no object lives, no LockServer lock is held
// (factories do not count) and the worker threads that the last release ends
// have ended, else S_FALSE. After S_OK the host may unload the library and load
// it again, any number of times; an unload leaves nothing behind.
// DllRegisterServer: writes the four classes' registry entries below
// HKEY_CLASSES_ROOT (on Linux, in the registry file that zyp-regsvr names), the
// library's path as the system names it (UTF-16 on Windows), at most 511
// characters; S_OK, or SELFREG_E_CLASS after removing what it wrote when an entry
// cannot be written or the path is longer. DllUnregisterServer: removes
// the class keys and both ProgID keys with everything below them; S_OK, also
// when nothing was registered, or SELFREG_E_CLASS.
#if !defined(_WIN32)
#pragma GCC visibility push(default)
#endif
extern "C" {
HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
HRESULT STDAPICALLTYPE DllCanUnloadNow();
HRESULT STDAPICALLTYPE DllRegisterServer();
HRESULT STDAPICALLTYPE DllUnregisterServer();
}
#if !defined(_WIN32)
#pragma GCC visibility pop
#endif

#endif  // ZYP_DYNAMIC_OPERATIONS_H
