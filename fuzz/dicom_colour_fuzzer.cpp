// DICOM reader, uncompressed colour: RGB of 8 and 16 bits, planar or not, YBR_FULL, YBR_FULL_422, palettes.
#include "dicom_syntaxes.h"
#include "reader_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return zyp_fuzz::FuzzDicom(data, size, zyp_fuzz::kNativeSyntaxes);
}
