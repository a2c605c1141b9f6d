// The first byte of an input picks the pixel format (its value mod 4) and how
// the object is obtained; every later call starts with one byte naming it
// (mod the count of the target's calls). Shared by the targets and the seed writer.
#pragma once

#include <cstdint>

namespace zyp_fuzz {

// Second bit of the first byte: the factory hands out the interface itself
// instead of the object's IUnknown.
inline constexpr std::uint8_t kCreateForInterface = 4;

// Every target: release the object and carry on with a new one of the same class.
inline constexpr std::uint8_t kCallRecreate = 0;

// Before every pixel call one byte picks the source contents: below 128 a
// pseudo-random image from that seed, 128 and above a flat image of
// 2 * (value - 128).

enum ZoomCall : std::uint8_t {
    kZoomInitialize = 1,     // six ints
    kZoomGetRect,            // real
    kZoomGetRectXY,          // two reals
    kZoomGetBufferSize,      // real
    kZoomGetBufferSizeXY,    // two reals
    kZoomZoom,               // real, pattern: sized by GetBufferSize with the same factor
    kZoomZoomXY,             // two reals, pattern
    kZoomAfterOtherFactors,  // real for the size, two reals for ZoomXY, pattern (zoom only: geometry sticks)
    kZoomErrorText,
    kZoomCallCount
};

enum RotateCall : std::uint8_t {
    kRotateInitialize = 1,  // six ints
    kRotateGetRect,         // real
    kRotateGetBufferSize,   // real
    kRotateRotate,          // real, pattern
    kRotateErrorText,
    kRotateCallCount
};

enum WindowCall : std::uint8_t {
    kWindowInitialize = 1,  // five ints, two reals (as floats)
    kWindowApply,           // destination choice, int, two reals, pattern
    kWindowApplyAuto,       // destination choice, int, pattern
    kWindowOutputSize,
    kWindowGetters,
    kWindowCallCount
};

// Destination of an apply call: the output size, that less the int (at least
// 1 less), that plus the int, or nothing at all.
enum WindowDestination : std::uint8_t { kDestExact = 0, kDestShort, kDestLong, kDestEmpty, kDestChoiceCount };

enum MagnifierCall : std::uint8_t {
    kMagnifierInitialize = 1,  // five ints, four reals, two reals (as floats)
    kMagnifierMagnify,         // rect, real, byte (auto window), pattern
    kMagnifierWithWindow,      // rect, three reals, pattern
    kMagnifierRegionSize,      // rect
    kMagnifierFillValue,       // int
    kMagnifierPlaceLens,       // rect
    kMagnifierErrorText,
    kMagnifierCallCount
};

enum FlipCall : std::uint8_t {
    kFlipInitialize = 1,  // two ints
    kFlipFlip,            // int (return value), pattern
    kFlipErrorText,
    kFlipCallCount
};

}  // namespace zyp_fuzz
