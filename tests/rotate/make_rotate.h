// The rotate object of a format index, as the component would create it.
#pragma once

#include <memory>

#include "operations/rotate/rotate.h"

namespace zyp_test {

inline std::unique_ptr<ZYP_image::iROTATE_OPERATION> MakeRotate(int format)
{
    using namespace ZYP_image;
    switch (format) {
    case 0: return std::make_unique<TgbRotate<0>>();
    case 1: return std::make_unique<TgbRotate<1>>();
    case 2: return std::make_unique<TgbRotate<2>>();
    default: return std::make_unique<TgbRotate<3>>();
    }
}

}  // namespace zyp_test
