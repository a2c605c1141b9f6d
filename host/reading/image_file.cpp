#include "reading/image_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "reading/dicom_reader.h"
#include "reading/pnm_reader.h"
#include "reading/read_limits.h"
#include "tool_error.h"

namespace zyp_display {

ImageFile::ImageFile(const std::string& path) : path_(path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw ToolError(ExitCode::BadInput, path + ": cannot open: " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw ToolError(ExitCode::BadInput, path + ": not a regular file");
    }
    if (static_cast<std::uint64_t>(info.st_size) > kFileLimit.most) {
        throw ToolError(ExitCode::BadInput, path + ": " + OverLimit(kFileLimit, static_cast<std::uint64_t>(info.st_size)));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ToolError(ExitCode::BadInput, path + ": cannot open: " + std::strerror(errno));
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw ToolError(ExitCode::BadInput, path + ": cannot read: " + std::strerror(errno));
    }
    if (bytes.empty()) {
        throw ToolError(ExitCode::BadInput, path + ": empty file");
    }
    if (LooksLikePnm(bytes)) {
        picture_ = DecodePnm(bytes, path);
        return;
    }
    bytes.clear();
    bytes.shrink_to_fit();
    dicom_ = std::make_unique<DicomFile>(path);
}

std::int32_t ImageFile::FrameCount() const
{
    return dicom_ ? dicom_->FrameCount() : 1;
}

std::shared_ptr<const DicomAttributes> ImageFile::Attributes() const
{
    return dicom_ ? dicom_->Attributes() : nullptr;
}

SourceImage ImageFile::Frame(std::int32_t frame) const
{
    if (dicom_) {
        return dicom_->Frame(frame);
    }
    if (frame != 1) {
        throw ToolError(ExitCode::BadInput, path_ + ": frame " + std::to_string(frame) + " requested, the file has 1");
    }
    return *picture_;
}

SourceImage ReadImageFile(const std::string& path, int frame)
{
    const ImageFile file(path);
    if (frame != 0 && !file.IsDicom()) {
        throw ToolError(ExitCode::BadInput, path + ": --frame applies to DICOM files only");
    }
    return file.Frame(frame == 0 ? 1 : frame);
}

}  // namespace zyp_display
