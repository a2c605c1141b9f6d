/*
 * Checks that a path names a readable, non-empty regular file, loads it whole into memory and
 * picks the decoder from the bytes, so the file's extension plays no part.
 */
#include "image_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "dicom_reader.h"
#include "pnm_reader.h"
#include "tool_error.h"

namespace zyp_display {

SourceImage ReadImageFile(const std::string& path, int frame)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw ToolError(ExitCode::BadInput, path + ": cannot open: " + std::strerror(errno));
    }
    // stat follows symbolic links, so a link to a file passes, while a folder, pipe or device
    // stops here before a read that could block.
    if (!S_ISREG(info.st_mode)) {
        throw ToolError(ExitCode::BadInput, path + ": not a regular file");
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
        if (frame != 0) {
            throw ToolError(ExitCode::BadInput, path + ": --frame applies to DICOM files only");
        }
        return DecodePnm(bytes, path);
    }
    // Whatever is not PNM is taken as DICOM, and ReadDicom is given the path, not the bytes.
    return ReadDicom(path, frame);
}

}  // namespace zyp_display
