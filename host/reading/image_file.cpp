/*
 * Opens a path, decides what it holds from its first two bytes and hands out its frames. The
 * constructor settles the kind once: a PNM file is decoded whole into picture_, while other
 * non-empty files go to DicomFile, which throws if it refuses them. A constructed object therefore
 * has either picture_ or dicom_ set, and the remaining methods branch on dicom_ alone.
 */
#include "reading/image_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "files/file_names.h"
#include "reading/dicom_reader.h"
#include "reading/pnm_reader.h"
#include "reading/read_limits.h"
#include "tool_error.h"

namespace zyp_display {

ImageFile::ImageFile(const std::string& path) : path_(path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(FilePath(path), error);
    if (error) {
        throw ToolError(ExitCode::BadInput, path + ": cannot open: " + error.message());
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw ToolError(ExitCode::BadInput, path + ": not a regular file");
    }
    const std::uintmax_t size = std::filesystem::file_size(FilePath(path), error);
    if (!error && size > kFileLimit.most) {
        throw ToolError(ExitCode::BadInput, path + ": " + OverLimit(kFileLimit, static_cast<std::uint64_t>(size)));
    }
    // Cleared so that the message below cannot report an error left over from an earlier call.
    errno = 0;
    std::ifstream in(FilePath(path), std::ios::binary);
    if (!in) {
        throw ToolError(ExitCode::BadInput, path + ": cannot open: " + std::strerror(errno));
    }
    // The first bytes tell PNM from DICOM; only a PNM file is read here whole
    // (DICOM files are read by DCMTK).
    std::vector<unsigned char> bytes(2, 0);
    // A one-byte file sets failbit but not badbit, so it passes the next check with a count of 1
    // and is trimmed to that size below.
    in.read(reinterpret_cast<char*>(bytes.data()), 2);
    if (in.bad()) {
        throw ToolError(ExitCode::BadInput, path + ": cannot read: " + std::strerror(errno));
    }
    if (in.gcount() == 0) {
        throw ToolError(ExitCode::BadInput, path + ": empty file");
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (LooksLikePnm(bytes)) {
        // Appended behind the two bytes already consumed, because DecodePnm expects the file from
        // offset 0, magic included.
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            throw ToolError(ExitCode::BadInput, path + ": cannot read: " + std::strerror(errno));
        }
        picture_ = DecodePnm(bytes, path);
        return;
    }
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
    // Returned as a copy, so the same frame can be asked for again.
    return *picture_;
}

SourceImage ReadImageFile(const std::string& path, int frame)
{
    const ImageFile file(path);
    // A frame of 0 means none was given, so a PGM file opens with 0 but is refused even with 1.
    if (frame != 0 && !file.IsDicom()) {
        throw ToolError(ExitCode::BadInput, path + ": --frame applies to DICOM files only");
    }
    return file.Frame(frame == 0 ? 1 : frame);
}

}  // namespace zyp_display
