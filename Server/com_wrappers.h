// The per-format wrappers: each creates the operation object of format N and
// hands it to its wrapper base, which owns it from then on.
#pragma once

#include "Server/com_wrapper_bases.h"
#include "operations/bicubic_zoom/bicubic_zoom.h"
#include "operations/flip/flip_horizontal.h"
#include "operations/flip/flip_vertical.h"
#include "operations/magnifier/magnifier.h"
#include "operations/rotate/rotate.h"
#include "operations/window_level/window_level.h"
#include "operations/zoom/zoom.h"

namespace ZYP_image {

// A throwing operation constructor frees its own memory (new-expression), so
// no wrapper is ever left without an operation object.

template <int N>
class TgbComZoom : public TgbComZoomBasis {
public:
    TgbComZoom() : TgbComZoomBasis(new TgbZoom<N>()) {}
};

template <int N>
class TgbComRotate : public TgbComRotateBasis {
public:
    TgbComRotate() : TgbComRotateBasis(new TgbRotate<N>()) {}
};

template <int N>
class TgbComWindowLevel : public TgbComWindowLevelBasis {
public:
    TgbComWindowLevel() : TgbComWindowLevelBasis(new TgbWindowLevel<N>()) {}
};

template <int N>
class TgbComMagnifier : public TgbComMagnifierBasis {
public:
    TgbComMagnifier() : TgbComMagnifierBasis(new TgbMagnifier<N>()) {}
};

template <int N>
class TgbComFlipVertical : public TgbComFlipVerticalBasis {
public:
    TgbComFlipVertical() : TgbComFlipVerticalBasis(new TgbFlipVertical<N>()) {}
};

template <int N>
class TgbComFlipHorizontal : public TgbComFlipHorizontalBasis {
public:
    TgbComFlipHorizontal() : TgbComFlipHorizontalBasis(new TgbFlipHorizontal<N>()) {}
};

template <int N>
class TgbComBicubicZoom : public TgbComBicubicZoomBasis {
public:
    TgbComBicubicZoom() : TgbComBicubicZoomBasis(new TgbBicubicZoom<N>()) {}
};

}  // namespace ZYP_image
