// DICOM reader, uncompressed frames after frames, and 1- and 32-bit samples.
#include "dicom_syntaxes.h"
#include "reader_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return zyp_fuzz::FuzzDicom(data, size, zyp_fuzz::kNativeSyntaxes);
}
