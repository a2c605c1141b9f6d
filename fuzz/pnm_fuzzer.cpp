// PGM and PPM reader: the input is the whole file.
#include <vector>

#include "reader_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zyp_fuzz::ReadLikeTheTools(std::vector<unsigned char>(data, data + size));
    return 0;
}
