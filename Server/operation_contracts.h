// The five internal contracts that operation objects implement behind the COM
// interfaces. The slot order (destructor first) differs from the COM order where
// noted; forwarding between them goes by name.
#pragma once

#include <cstdint>

#include "platform/com_platform.h"

namespace ZYP_image {

// The factor is an argument of every sizing and zooming call rather than stored state. A
// destination must therefore be sized with the same factor that is later passed to the zoom: a
// buffer sized for 1.5 says nothing about a call with 2.0.
class iZOOM_OPERATION {
public:
    virtual ~iZOOM_OPERATION() = default;
    // Height comes before width, although the rectangle is given horizontally first. All six are
    // int32, so a swapped pair compiles without complaint.
    virtual bool Initialize(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                            std::int32_t height, std::int32_t width) = 0;
    virtual std::int32_t Zoom(const unsigned char* source, unsigned char* destination, double factor) = 0;
    virtual bool GetZoomRect(double factor, RECT* rect) = 0;
    // The bicubic bench treats zero or less as failed geometry, so test the result before
    // allocating with it.
    virtual std::int32_t GetBufferSize(double factor) = 0;
    virtual std::int32_t ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                double factorY) = 0;
    virtual bool GetZoomRectXY(double factorX, double factorY, RECT* rect) = 0;
    virtual std::int32_t GetBufferSizeXY(double factorX, double factorY) = 0;
    // COM moves this to fifth place.
    virtual const char* GetErrorText() = 0;
};

// Angles are in degrees: the rotate bench asks for its quarter turns as 90.0 and 270.0. As with
// zooming, the buffer must be sized for the same angle that is then rotated by.
class iROTATE_OPERATION {
public:
    virtual ~iROTATE_OPERATION() = default;
    virtual bool Initialize(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                            std::int32_t height, std::int32_t width) = 0;
    virtual std::int32_t Rotate(const unsigned char* source, unsigned char* destination, double angle) = 0;
    virtual bool GetRotateRect(double angle, RECT* rect) = 0;
    virtual std::int32_t GetBufferSize(double angle) = 0;
    virtual const char* GetErrorText() = 0;
};

class iWINDOW_CENTER_WIDTH {
public:
    virtual ~iWINDOW_CENTER_WIDTH() = default;
    // Here pixelRepresentation precedes highBit, while iMAGNIFIER::Initialize takes the two the
    // other way round. Both are int32, so a call copied from one contract to the other compiles
    // with the values exchanged.
    virtual bool Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width,
                            std::int32_t pixelRepresentation, std::int32_t highBit, float rescaleSlope,
                            float rescaleIntercept) = 0;
    // COM moves this to fourth place.
    virtual std::int32_t GetOutputSize() = 0;
    virtual std::int32_t ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                     unsigned char* destination, double windowCenter, double windowWidth) = 0;
    virtual std::int32_t ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                         unsigned char* destination) = 0;
    virtual double GetWindowCenter() = 0;
    virtual double GetWindowWidth() = 0;
    virtual const char* GetErrorText() = 0;
};

class iMAGNIFIER {
public:
    virtual ~iMAGNIFIER() = default;
    virtual bool Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width,
                            std::int32_t highBit, std::int32_t pixelRepresentation, double displayScale,
                            double aspectRatio, double windowCenter, double windowWidth, float rescaleSlope,
                            float rescaleIntercept) = 0;
    // The result packs both picture sides into one int32, one in the low 16 bits and the other
    // times 65536: a 256 x 256 picture gives 256 + 256 * 65536 = 16777472.
    virtual std::int32_t Magnify(const unsigned char* source, RECT lens, unsigned char* destination, double factor,
                                 bool autoWindow) = 0;
    virtual std::int32_t MagnifyWithWindow(const unsigned char* source, RECT lens, unsigned char* destination,
                                           double factor, double windowCenter, double windowWidth) = 0;
    virtual bool PlaceLens(RECT lens, RECT* placed) = 0;
    virtual std::int32_t GetRegionSize(RECT lens) = 0;
    virtual void SetFillValue(std::int32_t fillValue) = 0;
    virtual const char* GetErrorText() = 0;
};

// There is one buffer for input and output, so the caller's image is overwritten. Initialize
// returns nothing and therefore cannot report a refused size.
class iFLIP_MIRROR_OPERATION {
public:
    virtual ~iFLIP_MIRROR_OPERATION() = default;
    virtual void Initialize(std::int32_t height, std::int32_t width) = 0;
    virtual std::int32_t Flip(unsigned char* buffer, std::int32_t returnValue) = 0;
    virtual const char* GetErrorText() = 0;
};

// Pixel-format indices that the per-format templates take.
enum PixelFormatIndex : int {
    // These values are template arguments, and the benches also write them as bare numbers (0, 1
    // and 2). Renumbering would silently switch those callers to another pixel format.
    kFormat8bit = 0,
    kFormat16bit = 1,
    kFormat24bit = 2,
    kFormat8bitThreeChannels = 3,
};

}  // namespace ZYP_image
