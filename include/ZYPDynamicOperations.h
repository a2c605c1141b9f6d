// ZYPDynamicOperations: public header for host applications.
//
// Declares the seven operation interfaces, their interface identifiers and the
// four class identifiers. A host includes this header alone. On Windows the COM
// base types come from the system headers; elsewhere this header declares them
// with the COM binary layout of x86-64.
//
// Buffers hold rows bottom row first, packed with no padding; 24bit pixels are
// three interleaved bytes, 8bitThreeChannels images three planes one after another.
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

struct IZoom : public IUnknown {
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
    ~IZoom() = default;
};

struct IRotate : public IUnknown {
    virtual bool STDMETHODCALLTYPE Initialize(std::int32_t left, std::int32_t top, std::int32_t right,
                                              std::int32_t bottom, std::int32_t height, std::int32_t width) = 0;
    virtual std::int32_t STDMETHODCALLTYPE Rotate(const unsigned char* source, unsigned char* destination,
                                                  double angle) = 0;
    virtual bool STDMETHODCALLTYPE GetRotateRect(double angle, RECT* rect) = 0;
    virtual std::int32_t STDMETHODCALLTYPE GetBufferSize(double angle) = 0;
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;

protected:
    ~IRotate() = default;
};

struct IWindowLevel : public IUnknown {
    virtual bool STDMETHODCALLTYPE Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width,
                                              std::int32_t pixelRepresentation, std::int32_t highBit,
                                              float rescaleSlope, float rescaleIntercept) = 0;
    virtual std::int32_t STDMETHODCALLTYPE ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                                       unsigned char* destination, double windowCenter,
                                                       double windowWidth) = 0;
    virtual std::int32_t STDMETHODCALLTYPE ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                                           unsigned char* destination) = 0;
    virtual std::int32_t STDMETHODCALLTYPE GetOutputSize() = 0;
    virtual double STDMETHODCALLTYPE GetWindowCenter() = 0;
    virtual double STDMETHODCALLTYPE GetWindowWidth() = 0;
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;

protected:
    ~IWindowLevel() = default;
};

struct IMagnifier : public IUnknown {
    virtual bool STDMETHODCALLTYPE Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width,
                                              std::int32_t highBit, std::int32_t pixelRepresentation,
                                              double displayScale, double aspectRatio, double windowCenter,
                                              double windowWidth, float rescaleSlope, float rescaleIntercept) = 0;
    virtual std::int32_t STDMETHODCALLTYPE Magnify(const unsigned char* source, RECT lens, unsigned char* destination,
                                                   double factor, bool autoWindow) = 0;
    virtual std::int32_t STDMETHODCALLTYPE MagnifyWithWindow(const unsigned char* source, RECT lens,
                                                             unsigned char* destination, double factor,
                                                             double windowCenter, double windowWidth) = 0;
    virtual std::int32_t STDMETHODCALLTYPE GetRegionSize(RECT lens) = 0;
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;
    virtual void STDMETHODCALLTYPE SetFillValue(std::int32_t fillValue) = 0;
    virtual bool STDMETHODCALLTYPE PlaceLens(RECT lens, RECT* placed) = 0;

protected:
    ~IMagnifier() = default;
};

struct IFlipVertical : public IUnknown {
    virtual void STDMETHODCALLTYPE Initialize(std::int32_t height, std::int32_t width) = 0;
    virtual std::int32_t STDMETHODCALLTYPE Flip(unsigned char* buffer, std::int32_t returnValue) = 0;
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;

protected:
    ~IFlipVertical() = default;
};

struct IFlipHorizontal : public IUnknown {
    virtual void STDMETHODCALLTYPE Initialize(std::int32_t height, std::int32_t width) = 0;
    virtual std::int32_t STDMETHODCALLTYPE Flip(unsigned char* buffer, std::int32_t returnValue) = 0;
    virtual const char* STDMETHODCALLTYPE GetErrorText() = 0;

protected:
    ~IFlipHorizontal() = default;
};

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

// Class identifiers, one class per pixel format.
inline constexpr CLSID CLSID_ZYP8bit = {0x3460C9A7, 0xEB87, 0x4AFE, {0x94, 0xB8, 0x65, 0x31, 0x67, 0x07, 0x70, 0x15}};
inline constexpr CLSID CLSID_ZYP16bit = {0xD32FA578, 0x1D2E, 0x4706, {0x9C, 0xCC, 0xF1, 0x03, 0x74, 0xB9, 0x4A, 0xA1}};
inline constexpr CLSID CLSID_ZYP24bit = {0xA2C4F9E0, 0xFBF0, 0x4588, {0xB8, 0xB0, 0xEC, 0x4F, 0x7B, 0x24, 0xCD, 0x95}};
inline constexpr CLSID CLSID_ZYP8bitThreeChannels = {0xB647A2C1, 0x7502, 0x4971, {0x95, 0xB1, 0x26, 0x4E, 0x25, 0xDC, 0x65, 0x3A}};

}  // namespace ZYP_image

// The library's only exports. Declared visible here so that the library's own
// definitions stay exported when everything else is built hidden.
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
