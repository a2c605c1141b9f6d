// DICOM reader, JPEG 2000: fragments, frame starts and OpenJPEG's codestream decoding.
#include "dicom_syntaxes.h"
#include "reader_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return zyp_fuzz::FuzzDicom(data, size, zyp_fuzz::kJpeg2000Syntaxes);
}
