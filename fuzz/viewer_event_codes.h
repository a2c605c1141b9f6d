// The input format of the viewer state target, shared with the seed writer:
// picture, frames, image area width and height (one byte each), then events,
// each a code and its bytes. A coordinate is a byte below 240 and a byte c
// (3c - 40 pixels), or 240 and above and a 16-bit value, high byte first.
#pragma once

#include <cstdint>

namespace zyp_fuzz {

enum ViewerEventCode : std::uint8_t {
    kEventKey = 0,         // key (byte: zyp_view::Key)
    kEventButtonDown = 1,  // button (byte: none, left, middle, right), x, y
    kEventButtonUp = 2,    // as ButtonDown
    kEventMotion = 3,      // x, y
    kEventWheel = 4,       // notches (signed byte), x, y
    kEventResize = 5,      // width, height (bytes: b x 640 / 255 - 2)
    kEventLeave = 6,
    kEventTick = 7,        // the cine timer
    kEventCodes = 8,
};

}  // namespace zyp_fuzz
