// Reads an input file of any supported kind, told apart by its content.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "reading/dicom_reader.h"
#include "reading/source_image.h"

namespace zyp_display {

// An input file held open: a host reads its frames one at a time.
class ImageFile {
public:
    // Throws ToolError (BadInput) naming what is wrong or missing.
    explicit ImageFile(const std::string& path);

    bool IsDicom() const { return dicom_ != nullptr; }
    std::int32_t FrameCount() const;
    // The DICOM header's attributes; null for PGM and PPM files.
    std::shared_ptr<const DicomAttributes> Attributes() const;
    // frame is 1-based. Throws ToolError (BadInput).
    SourceImage Frame(std::int32_t frame) const;

private:
    std::string path_;
    std::optional<SourceImage> picture_;  // a PGM or PPM file
    std::unique_ptr<DicomFile> dicom_;
};

// frame: 1-based DICOM frame, 0 when not given (the first). Throws ToolError (BadInput).
SourceImage ReadImageFile(const std::string& path, int frame);

}  // namespace zyp_display
