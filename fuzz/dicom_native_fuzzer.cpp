// DICOM reader, uncompressed monochrome of one frame: little and big endian, implicit and explicit VR.
#include "dicom_syntaxes.h"
#include "reader_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return zyp_fuzz::FuzzDicom(data, size, zyp_fuzz::kNativeSyntaxes);
}
