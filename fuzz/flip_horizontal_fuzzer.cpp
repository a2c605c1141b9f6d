// IFlipHorizontal: any size, any return value, compared with a plain reversal.
#include "flip_calls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zyp_fuzz::InputReader in(data, size);
    zyp_fuzz::FlipCalls<ZYP_image::IFlipHorizontal, zyp_fuzz::HorizontalReference>(in, ZYP_image::IID_IFlipHorizontal)
        .Run();
    return 0;
}
