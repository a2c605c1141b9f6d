// IZoom: bilinear zoom calls in any order with any arguments.
#include "zoom_calls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zyp_fuzz::InputReader in(data, size);
    zyp_fuzz::ZoomCalls<ZYP_image::IZoom, true>(in, ZYP_image::IID_IZoom).Run();
    return 0;
}
