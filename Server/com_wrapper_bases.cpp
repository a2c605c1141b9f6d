/*
 * Carries calls on the COM-facing image interfaces to the operation objects behind them, for
 * zooming, rotating, window levelling, magnifying and flipping. A call arrives at a wrapper, runs
 * in the operation that wrapper owns, and its result goes straight back. The wrappers hold no
 * state but that pointer, so whatever Initialize sets up is kept by the operation. Arguments are
 * not checked and no lock is taken here, which leaves both to the operations and their callers.
 * Each destructor deletes its own operation, so no call may follow it.
 */
#include "Server/com_wrapper_bases.h"

// Forwarders only: arguments and results pass through untouched, by method name.

namespace ZYP_image {

// Zoom

TgbComZoomBasis::~TgbComZoomBasis() { delete operation; }

// After the four edges comes height, then width. All six are std::int32_t, so a swapped pair would
// still compile; the order has to be kept by hand.
bool STDMETHODCALLTYPE TgbComZoomBasis::Initialize(std::int32_t left, std::int32_t top, std::int32_t right,
                                                   std::int32_t bottom, std::int32_t height, std::int32_t width)
{
    return operation->Initialize(left, top, right, bottom, height, width);
}

// This does not go through ZoomXY with the factor given twice. Whether the two forms agree for
// equal factors is decided in the operation.
std::int32_t STDMETHODCALLTYPE TgbComZoomBasis::Zoom(const unsigned char* source, unsigned char* destination,
                                                     double factor)
{
    return operation->Zoom(source, destination, factor);
}

// Only the operation can fill rect. Nothing is cleared here when the result is false.
bool STDMETHODCALLTYPE TgbComZoomBasis::GetZoomRect(double factor, RECT* rect)
{
    return operation->GetZoomRect(factor, rect);
}

// Zoom has no parameter for the length of destination, so the buffer size must be settled before
// that call; this query takes the same factor.
std::int32_t STDMETHODCALLTYPE TgbComZoomBasis::GetBufferSize(double factor)
{
    return operation->GetBufferSize(factor);
}

// Returns the operation's pointer without copying the text, so how long it stays valid depends on
// the operation.
const char* STDMETHODCALLTYPE TgbComZoomBasis::GetErrorText() { return operation->GetErrorText(); }

// factorX stands before factorY in all three XY methods. Both are double, so exchanging them would
// compile and silently swap the axes.
std::int32_t STDMETHODCALLTYPE TgbComZoomBasis::ZoomXY(const unsigned char* source, unsigned char* destination,
                                                       double factorX, double factorY)
{
    return operation->ZoomXY(source, destination, factorX, factorY);
}

bool STDMETHODCALLTYPE TgbComZoomBasis::GetZoomRectXY(double factorX, double factorY, RECT* rect)
{
    return operation->GetZoomRectXY(factorX, factorY, rect);
}

// The counterpart of GetBufferSize for ZoomXY; pass the same two factors in the same order.
std::int32_t STDMETHODCALLTYPE TgbComZoomBasis::GetBufferSizeXY(double factorX, double factorY)
{
    return operation->GetBufferSizeXY(factorX, factorY);
}

// Rotate

TgbComRotateBasis::~TgbComRotateBasis() { delete operation; }

// Reaches the rotate operation alone. Initializing the zoom wrapper of the same component does not
// pass through here, even for the same rectangle and image size.
bool STDMETHODCALLTYPE TgbComRotateBasis::Initialize(std::int32_t left, std::int32_t top, std::int32_t right,
                                                     std::int32_t bottom, std::int32_t height, std::int32_t width)
{
    return operation->Initialize(left, top, right, bottom, height, width);
}

// The angle is neither converted nor reduced to a range here, so its unit and direction are
// whatever the operation takes them to be.
std::int32_t STDMETHODCALLTYPE TgbComRotateBasis::Rotate(const unsigned char* source, unsigned char* destination,
                                                         double angle)
{
    return operation->Rotate(source, destination, angle);
}

bool STDMETHODCALLTYPE TgbComRotateBasis::GetRotateRect(double angle, RECT* rect)
{
    return operation->GetRotateRect(angle, rect);
}

// The size is asked for by angle, so use the angle that will be given to Rotate, which is not told
// the length of destination.
std::int32_t STDMETHODCALLTYPE TgbComRotateBasis::GetBufferSize(double angle)
{
    return operation->GetBufferSize(angle);
}

const char* STDMETHODCALLTYPE TgbComRotateBasis::GetErrorText() { return operation->GetErrorText(); }

// Window level

TgbComWindowLevelBasis::~TgbComWindowLevelBasis() { delete operation; }

// pixelRepresentation comes before highBit here, while the magnifier's Initialize has them the
// other way round. Both are std::int32_t, so an argument list copied from one to the other
// compiles with the two values exchanged.
bool STDMETHODCALLTYPE TgbComWindowLevelBasis::Initialize(std::int32_t samplesPerPixel, std::int32_t height,
                                                          std::int32_t width, std::int32_t pixelRepresentation,
                                                          std::int32_t highBit, float rescaleSlope,
                                                          float rescaleIntercept)
{
    return operation->Initialize(samplesPerPixel, height, width, pixelRepresentation, highBit, rescaleSlope,
                                 rescaleIntercept);
}

// Unlike Zoom and Rotate, this call tells the operation the destination size, and the size stands
// before the pointer it belongs to.
std::int32_t STDMETHODCALLTYPE TgbComWindowLevelBasis::ApplyWindow(const unsigned char* source,
                                                                   std::int32_t destinationSize,
                                                                   unsigned char* destination, double windowCenter,
                                                                   double windowWidth)
{
    return operation->ApplyWindow(source, destinationSize, destination, windowCenter, windowWidth);
}

// Takes no centre or width. On this interface, window values can be read back only through
// GetWindowCenter and GetWindowWidth.
std::int32_t STDMETHODCALLTYPE TgbComWindowLevelBasis::ApplyAutoWindow(const unsigned char* source,
                                                                       std::int32_t destinationSize,
                                                                       unsigned char* destination)
{
    return operation->ApplyAutoWindow(source, destinationSize, destination);
}

std::int32_t STDMETHODCALLTYPE TgbComWindowLevelBasis::GetOutputSize() { return operation->GetOutputSize(); }

// Asked of the operation at each call and not remembered here, so a caller gets the value as it
// stands at that moment.
double STDMETHODCALLTYPE TgbComWindowLevelBasis::GetWindowCenter() { return operation->GetWindowCenter(); }

double STDMETHODCALLTYPE TgbComWindowLevelBasis::GetWindowWidth() { return operation->GetWindowWidth(); }

const char* STDMETHODCALLTYPE TgbComWindowLevelBasis::GetErrorText() { return operation->GetErrorText(); }

// Magnifier

TgbComMagnifierBasis::~TgbComMagnifierBasis() { delete operation; }

// The eleven arguments form runs of one type: five std::int32_t, four double, two float. The
// compiler does not notice an exchange within a run, so compare the order with the interface when
// changing it.
bool STDMETHODCALLTYPE TgbComMagnifierBasis::Initialize(std::int32_t samplesPerPixel, std::int32_t height,
                                                        std::int32_t width, std::int32_t highBit,
                                                        std::int32_t pixelRepresentation, double displayScale,
                                                        double aspectRatio, double windowCenter, double windowWidth,
                                                        float rescaleSlope, float rescaleIntercept)
{
    return operation->Initialize(samplesPerPixel, height, width, highBit, pixelRepresentation, displayScale,
                                 aspectRatio, windowCenter, windowWidth, rescaleSlope, rescaleIntercept);
}

// lens is passed by value, so the operation works on a copy and cannot report a moved lens through
// it. PlaceLens has an out parameter for a rectangle.
std::int32_t STDMETHODCALLTYPE TgbComMagnifierBasis::Magnify(const unsigned char* source, RECT lens,
                                                             unsigned char* destination, double factor,
                                                             bool autoWindow)
{
    return operation->Magnify(source, lens, destination, factor, autoWindow);
}

// Takes an explicit centre and width where Magnify has the autoWindow flag; the other arguments
// are the same and in the same order.
std::int32_t STDMETHODCALLTYPE TgbComMagnifierBasis::MagnifyWithWindow(const unsigned char* source, RECT lens,
                                                                       unsigned char* destination, double factor,
                                                                       double windowCenter, double windowWidth)
{
    return operation->MagnifyWithWindow(source, lens, destination, factor, windowCenter, windowWidth);
}

// No magnification factor is passed, so the answer cannot take account of the one a later Magnify
// call will use.
std::int32_t STDMETHODCALLTYPE TgbComMagnifierBasis::GetRegionSize(RECT lens)
{
    return operation->GetRegionSize(lens);
}

const char* STDMETHODCALLTYPE TgbComMagnifierBasis::GetErrorText() { return operation->GetErrorText(); }

// Gives no result, and this interface has no call to read the value back.
void STDMETHODCALLTYPE TgbComMagnifierBasis::SetFillValue(std::int32_t fillValue)
{
    operation->SetFillValue(fillValue);
}

bool STDMETHODCALLTYPE TgbComMagnifierBasis::PlaceLens(RECT lens, RECT* placed)
{
    return operation->PlaceLens(lens, placed);
}

// Vertical flip

TgbComFlipVerticalBasis::~TgbComFlipVerticalBasis() { delete operation; }

// Returns nothing, unlike the Initialize of zoom or rotate, so a caller learns nothing from this
// call about whether the sizes were accepted.
void STDMETHODCALLTYPE TgbComFlipVerticalBasis::Initialize(std::int32_t height, std::int32_t width)
{
    operation->Initialize(height, width);
}

// There is one buffer and no separate destination. returnValue goes to the operation as given, and
// the result is the operation's, not necessarily that number.
std::int32_t STDMETHODCALLTYPE TgbComFlipVerticalBasis::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    return operation->Flip(buffer, returnValue);
}

const char* STDMETHODCALLTYPE TgbComFlipVerticalBasis::GetErrorText() { return operation->GetErrorText(); }

// Horizontal flip

TgbComFlipHorizontalBasis::~TgbComFlipHorizontalBasis() { delete operation; }

void STDMETHODCALLTYPE TgbComFlipHorizontalBasis::Initialize(std::int32_t height, std::int32_t width)
{
    operation->Initialize(height, width);
}

// The body matches the vertical flip. The direction comes from the object that
// TgbComFlipHorizontal<N> created, not from anything chosen here.
std::int32_t STDMETHODCALLTYPE TgbComFlipHorizontalBasis::Flip(unsigned char* buffer, std::int32_t returnValue)
{
    return operation->Flip(buffer, returnValue);
}

const char* STDMETHODCALLTYPE TgbComFlipHorizontalBasis::GetErrorText() { return operation->GetErrorText(); }

// Bicubic zoom

TgbComBicubicZoomBasis::~TgbComBicubicZoomBasis() { delete operation; }

bool STDMETHODCALLTYPE TgbComBicubicZoomBasis::Initialize(std::int32_t left, std::int32_t top, std::int32_t right,
                                                          std::int32_t bottom, std::int32_t height,
                                                          std::int32_t width)
{
    return operation->Initialize(left, top, right, bottom, height, width);
}

// Makes the same iZOOM_OPERATION call as TgbComZoomBasis; the bicubic behaviour depends on the
// TgbBicubicZoom<N> object supplied by the derived wrapper.
std::int32_t STDMETHODCALLTYPE TgbComBicubicZoomBasis::Zoom(const unsigned char* source, unsigned char* destination,
                                                            double factor)
{
    return operation->Zoom(source, destination, factor);
}

bool STDMETHODCALLTYPE TgbComBicubicZoomBasis::GetZoomRect(double factor, RECT* rect)
{
    return operation->GetZoomRect(factor, rect);
}

std::int32_t STDMETHODCALLTYPE TgbComBicubicZoomBasis::GetBufferSize(double factor)
{
    return operation->GetBufferSize(factor);
}

const char* STDMETHODCALLTYPE TgbComBicubicZoomBasis::GetErrorText() { return operation->GetErrorText(); }

std::int32_t STDMETHODCALLTYPE TgbComBicubicZoomBasis::ZoomXY(const unsigned char* source,
                                                              unsigned char* destination, double factorX,
                                                              double factorY)
{
    return operation->ZoomXY(source, destination, factorX, factorY);
}

bool STDMETHODCALLTYPE TgbComBicubicZoomBasis::GetZoomRectXY(double factorX, double factorY, RECT* rect)
{
    return operation->GetZoomRectXY(factorX, factorY, rect);
}

std::int32_t STDMETHODCALLTYPE TgbComBicubicZoomBasis::GetBufferSizeXY(double factorX, double factorY)
{
    return operation->GetBufferSizeXY(factorX, factorY);
}

}  // namespace ZYP_image
