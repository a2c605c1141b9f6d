// DICOM reader, RLE Lossless: DCMTK's decoder and the frames it hands over.
#include "dicom_syntaxes.h"
#include "reader_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return zyp_fuzz::FuzzDicom(data, size, zyp_fuzz::kRleSyntaxes);
}
