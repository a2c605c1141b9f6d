// The DICOM reader of a build without DCMTK: every file that is not PGM or
// PPM is refused, with a message that says why.
#include "reading/dicom_reader.h"

#include <fstream>

#include "tool_error.h"

namespace zyp_display {
namespace {

// A DICOM file's 128-byte preamble is followed by "DICM".
bool HasDicomPrefix(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[132] = {};
    in.read(head, sizeof(head));
    return in.gcount() == static_cast<std::streamsize>(sizeof(head)) && head[128] == 'D' && head[129] == 'I' &&
           head[130] == 'C' && head[131] == 'M';
}

}  // namespace

struct DicomFile::State {};

DicomFile::DicomFile(const std::string& path)
{
    if (HasDicomPrefix(path)) {
        throw ToolError(ExitCode::BadInput, path + ": DICOM input is not supported in this build (PGM and PPM are)");
    }
    throw ToolError(ExitCode::BadInput,
                    path + ": not a binary PGM or PPM file (DICOM input is not supported in this build)");
}

DicomFile::~DicomFile() = default;
DicomFile::DicomFile(DicomFile&&) noexcept = default;
DicomFile& DicomFile::operator=(DicomFile&&) noexcept = default;

std::int32_t DicomFile::FrameCount() const
{
    return 0;
}

const std::shared_ptr<const DicomAttributes>& DicomFile::Attributes() const
{
    static const std::shared_ptr<const DicomAttributes> none;
    return none;
}

SourceImage DicomFile::Frame(std::int32_t /*frame*/) const
{
    throw ToolError(ExitCode::BadInput, "DICOM input is not supported in this build");
}

DicomAttributes ReadDicomAttributes(const std::string& path)
{
    DicomFile refused(path);  // throws, saying why
    return {};
}

}  // namespace zyp_display
