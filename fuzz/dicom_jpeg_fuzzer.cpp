// DICOM reader, JPEG (baseline, extended, lossless) and JPEG-LS through DCMTK's decoders.
#include "dicom_syntaxes.h"
#include "reader_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return zyp_fuzz::FuzzDicom(data, size, zyp_fuzz::kJpegSyntaxes);
}
