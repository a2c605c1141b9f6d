// DICOM images through DCMTK, JPEG 2000 through OpenJPEG: monochrome of 1,
// 8, 16 or 32 bits with rescale and the file's windows; RGB of 8 or 16 bits;
// YBR_FULL, YBR_FULL_422, YBR_RCT, YBR_ICT; palette colour; any frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reading/source_image.h"

namespace zyp_display {

// A DICOM file held open, so a host can step through its frames without
// reading the file again.
class DicomFile {
public:
    // Throws ToolError (BadInput) when the file is not DICOM, or its image
    // cannot be shown, naming what is missing.
    explicit DicomFile(const std::string& path);
    ~DicomFile();
    DicomFile(DicomFile&&) noexcept;
    DicomFile& operator=(DicomFile&&) noexcept;

    std::int32_t FrameCount() const;
    const std::shared_ptr<const DicomAttributes>& Attributes() const;
    // frame is 1-based. Throws ToolError (BadInput).
    SourceImage Frame(std::int32_t frame) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zyp_display
