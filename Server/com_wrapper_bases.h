// The seven interface wrappers. Each implements one COM interface by forwarding
// every call by name to the one operation object it owns; IUnknown is left to
// the component that derives from all seven. The virtual destructor is declared
// after the interface methods so that it stands after them in the table.
#pragma once

#include <cstdint>

#include "Server/operation_contracts.h"
#include "platform/com_platform.h"

namespace ZYP_image {

// Stays abstract, since the IUnknown methods are not implemented here. TgbFactory converts a new
// component to IZoom* implicitly, which compiles only while the component has a single IZoom base,
// so no second wrapper may derive from IZoom.
class TgbComZoomBasis : public IZoom {
public:
    // IZoom, IRotate and IBicubicZoom declare Initialize with the same six parameter types. One
    // override in a class derived from all three would replace all of them at once; separate bases
    // give each interface its own body.
    bool STDMETHODCALLTYPE Initialize(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                      std::int32_t height, std::int32_t width) override;
    std::int32_t STDMETHODCALLTYPE Zoom(const unsigned char* source, unsigned char* destination,
                                        double factor) override;
    bool STDMETHODCALLTYPE GetZoomRect(double factor, RECT* rect) override;
    std::int32_t STDMETHODCALLTYPE GetBufferSize(double factor) override;
    const char* STDMETHODCALLTYPE GetErrorText() override;
    std::int32_t STDMETHODCALLTYPE ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                          double factorY) override;
    bool STDMETHODCALLTYPE GetZoomRectXY(double factorX, double factorY, RECT* rect) override;
    std::int32_t STDMETHODCALLTYPE GetBufferSizeXY(double factorX, double factorY) override;

    // Virtual, so deleting through a pointer to this base runs the derived destructors too. The
    // body deletes the operation through its iZOOM_OPERATION pointer.
    virtual ~TgbComZoomBasis();
    // A copy would hold the same operation pointer, and the second destructor would delete it
    // again.
    TgbComZoomBasis(const TgbComZoomBasis&) = delete;
    TgbComZoomBasis& operator=(const TgbComZoomBasis&) = delete;

protected:
    // Takes sole ownership.
    explicit TgbComZoomBasis(iZOOM_OPERATION* owned) : operation(owned) {}

private:
    // Set once by the constructor and never reassigned. The forwarders use it without a test, so
    // it must not be null.
    iZOOM_OPERATION* operation;
};

// Has the same shape as the zoom wrapper but with an operation of its own, so the two share
// neither setup nor error text through these classes.
class TgbComRotateBasis : public IRotate {
public:
    // Several wrapper bases have a method of this name. Code holding a component should call it
    // through the wanted interface or a qualified base name, as the bare name can be ambiguous.
    bool STDMETHODCALLTYPE Initialize(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                      std::int32_t height, std::int32_t width) override;
    std::int32_t STDMETHODCALLTYPE Rotate(const unsigned char* source, unsigned char* destination,
                                          double angle) override;
    bool STDMETHODCALLTYPE GetRotateRect(double angle, RECT* rect) override;
    std::int32_t STDMETHODCALLTYPE GetBufferSize(double angle) override;
    const char* STDMETHODCALLTYPE GetErrorText() override;

    virtual ~TgbComRotateBasis();
    TgbComRotateBasis(const TgbComRotateBasis&) = delete;
    TgbComRotateBasis& operator=(const TgbComRotateBasis&) = delete;

protected:
    // TgbComRotate<N> evaluates its new-expression before this constructor runs. If that throws,
    // this base was never built and its destructor does not run. Wrapper bases already built in
    // the same component are destroyed in turn, each deleting its operation.
    explicit TgbComRotateBasis(iROTATE_OPERATION* owned) : operation(owned) {}

private:
    // Private in each wrapper base, so the equally named members stay apart in a component that
    // derives from them all.
    iROTATE_OPERATION* operation;
};

// The window settings are not stored in this class; the getters below ask the operation for them.
class TgbComWindowLevelBasis : public IWindowLevel {
public:
    bool STDMETHODCALLTYPE Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width,
                                      std::int32_t pixelRepresentation, std::int32_t highBit, float rescaleSlope,
                                      float rescaleIntercept) override;
    // destinationSize precedes destination, here as in ApplyAutoWindow; the magnifier methods take
    // no such size.
    std::int32_t STDMETHODCALLTYPE ApplyWindow(const unsigned char* source, std::int32_t destinationSize,
                                               unsigned char* destination, double windowCenter,
                                               double windowWidth) override;
    std::int32_t STDMETHODCALLTYPE ApplyAutoWindow(const unsigned char* source, std::int32_t destinationSize,
                                                   unsigned char* destination) override;
    std::int32_t STDMETHODCALLTYPE GetOutputSize() override;
    double STDMETHODCALLTYPE GetWindowCenter() override;
    double STDMETHODCALLTYPE GetWindowWidth() override;
    const char* STDMETHODCALLTYPE GetErrorText() override;

    virtual ~TgbComWindowLevelBasis();
    TgbComWindowLevelBasis(const TgbComWindowLevelBasis&) = delete;
    TgbComWindowLevelBasis& operator=(const TgbComWindowLevelBasis&) = delete;

protected:
    // explicit keeps a bare operation pointer from turning into a wrapper, and so into an owner,
    // by implicit conversion.
    explicit TgbComWindowLevelBasis(iWINDOW_CENTER_WIDTH* owned) : operation(owned) {}

private:
    iWINDOW_CENTER_WIDTH* operation;
};

// The widest of the interfaces wrapped here: besides magnifying it takes window and rescale values
// of its own, so nothing set on the window level wrapper is passed on to it by these classes.
class TgbComMagnifierBasis : public IMagnifier {
public:
    // highBit stands before pixelRepresentation, the reverse of the window level Initialize.
    bool STDMETHODCALLTYPE Initialize(std::int32_t samplesPerPixel, std::int32_t height, std::int32_t width,
                                      std::int32_t highBit, std::int32_t pixelRepresentation, double displayScale,
                                      double aspectRatio, double windowCenter, double windowWidth,
                                      float rescaleSlope, float rescaleIntercept) override;
    std::int32_t STDMETHODCALLTYPE Magnify(const unsigned char* source, RECT lens, unsigned char* destination,
                                           double factor, bool autoWindow) override;
    std::int32_t STDMETHODCALLTYPE MagnifyWithWindow(const unsigned char* source, RECT lens,
                                                     unsigned char* destination, double factor,
                                                     double windowCenter, double windowWidth) override;
    std::int32_t STDMETHODCALLTYPE GetRegionSize(RECT lens) override;
    const char* STDMETHODCALLTYPE GetErrorText() override;
    void STDMETHODCALLTYPE SetFillValue(std::int32_t fillValue) override;
    // lens is the input, copied by value, and placed is the output. They stay separate, so the
    // caller's own rectangle is unchanged unless placed points to it.
    bool STDMETHODCALLTYPE PlaceLens(RECT lens, RECT* placed) override;

    virtual ~TgbComMagnifierBasis();
    TgbComMagnifierBasis(const TgbComMagnifierBasis&) = delete;
    TgbComMagnifierBasis& operator=(const TgbComMagnifierBasis&) = delete;

protected:
    explicit TgbComMagnifierBasis(iMAGNIFIER* owned) : operation(owned) {}

private:
    iMAGNIFIER* operation;
};

// Shares its operation type with the horizontal flip but implements a different COM interface, so
// a client chooses the direction by the interface it asks for.
class TgbComFlipVerticalBasis : public IFlipVertical {
public:
    void STDMETHODCALLTYPE Initialize(std::int32_t height, std::int32_t width) override;
    std::int32_t STDMETHODCALLTYPE Flip(unsigned char* buffer, std::int32_t returnValue) override;
    const char* STDMETHODCALLTYPE GetErrorText() override;

    virtual ~TgbComFlipVerticalBasis();
    TgbComFlipVerticalBasis(const TgbComFlipVerticalBasis&) = delete;
    TgbComFlipVerticalBasis& operator=(const TgbComFlipVerticalBasis&) = delete;

protected:
    // Takes an operation of either direction, since both have this type. The compiler would not
    // catch a horizontal one here; TgbComFlipVertical<N> is what passes the right class.
    explicit TgbComFlipVerticalBasis(iFLIP_MIRROR_OPERATION* owned) : operation(owned) {}

private:
    iFLIP_MIRROR_OPERATION* operation;
};

// Kept apart from the vertical wrapper although the methods match: each base overrides a different
// interface and owns a different operation object.
class TgbComFlipHorizontalBasis : public IFlipHorizontal {
public:
    void STDMETHODCALLTYPE Initialize(std::int32_t height, std::int32_t width) override;
    std::int32_t STDMETHODCALLTYPE Flip(unsigned char* buffer, std::int32_t returnValue) override;
    const char* STDMETHODCALLTYPE GetErrorText() override;

    virtual ~TgbComFlipHorizontalBasis();
    TgbComFlipHorizontalBasis(const TgbComFlipHorizontalBasis&) = delete;
    TgbComFlipHorizontalBasis& operator=(const TgbComFlipHorizontalBasis&) = delete;

protected:
    explicit TgbComFlipHorizontalBasis(iFLIP_MIRROR_OPERATION* owned) : operation(owned) {}

private:
    iFLIP_MIRROR_OPERATION* operation;
};

// Offers the same methods as TgbComZoomBasis under a separate interface. A component therefore
// holds two zoom operations, and each needs its own Initialize call.
class TgbComBicubicZoomBasis : public IBicubicZoom {
public:
    bool STDMETHODCALLTYPE Initialize(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                      std::int32_t height, std::int32_t width) override;
    std::int32_t STDMETHODCALLTYPE Zoom(const unsigned char* source, unsigned char* destination,
                                        double factor) override;
    bool STDMETHODCALLTYPE GetZoomRect(double factor, RECT* rect) override;
    std::int32_t STDMETHODCALLTYPE GetBufferSize(double factor) override;
    const char* STDMETHODCALLTYPE GetErrorText() override;
    std::int32_t STDMETHODCALLTYPE ZoomXY(const unsigned char* source, unsigned char* destination, double factorX,
                                          double factorY) override;
    bool STDMETHODCALLTYPE GetZoomRectXY(double factorX, double factorY, RECT* rect) override;
    std::int32_t STDMETHODCALLTYPE GetBufferSizeXY(double factorX, double factorY) override;

    virtual ~TgbComBicubicZoomBasis();
    TgbComBicubicZoomBasis(const TgbComBicubicZoomBasis&) = delete;
    TgbComBicubicZoomBasis& operator=(const TgbComBicubicZoomBasis&) = delete;

protected:
    // Any iZOOM_OPERATION is accepted, so a plain zoom object would compile here as well;
    // TgbComBicubicZoom<N> makes the choice by creating TgbBicubicZoom<N>.
    explicit TgbComBicubicZoomBasis(iZOOM_OPERATION* owned) : operation(owned) {}

private:
    iZOOM_OPERATION* operation;
};

}  // namespace ZYP_image
