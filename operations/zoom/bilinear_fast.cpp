#include "operations/zoom/bilinear_work.h"

namespace ZYP_image {

TgbBilinearWork::~TgbBilinearWork()
{
    delete[] memory;
}

bool TgbBilinearWork::Reserve(std::int64_t)
{
    return false;
}

bool BilinearFast(const TgbBilinearJob&, TgbBilinearWork&, SimdLevel)
{
    return false;
}

}  // namespace ZYP_image
