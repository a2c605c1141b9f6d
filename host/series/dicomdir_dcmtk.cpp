#include <algorithm>
#include <cctype>
#include <filesystem>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>

#include "files/file_names.h"
#include "reading/dicom_attributes.h"
#include "series/dicomdir.h"
#include "tool_error.h"

namespace zyp_display {
namespace {

// The path a Referenced File ID names beside the DICOMDIR; empty when it
// climbs out of the folder, is absolute or has empty components.
std::string ReferencedPath(const std::string& id, const std::filesystem::path& folder)
{
    std::filesystem::path path = folder;
    std::string component;
    // Components separated by backslashes, as the medium's own paths.
    for (std::size_t i = 0; i <= id.size(); ++i) {
        if (i < id.size() && id[i] != '\\') {
            component += id[i];
            continue;
        }
        while (!component.empty() && component.back() == ' ') {
            component.pop_back();
        }
        if (component.empty() || component == "." || component == ".." ||
            component.find_first_of("/:") != std::string::npos) {
            return {};
        }
        path /= FilePath(component);
        component.clear();
    }
    return Utf8Name(path);
}

}  // namespace

std::vector<std::string> ReadDicomdir(const std::string& path, std::size_t* refused)
{
    *refused = 0;
    QuietDicomToolkit();
    // The records are read as a plain file's items, in file order: the
    // directory classes would write the file back if they thought it changed.
    DcmFileFormat file;
    const OFCondition status = file.loadFile(OFFilename(FilePath(path).c_str()));
    if (status.bad()) {
        throw ToolError(ExitCode::BadInput, path + ": not a readable DICOMDIR (" + status.text() + ")");
    }
    DcmSequenceOfItems* records = nullptr;
    if (file.getDataset()->findAndGetSequence(DCM_DirectoryRecordSequence, records).bad() || records == nullptr) {
        throw ToolError(ExitCode::BadInput, path + ": not a DICOMDIR (no directory records)");
    }
    const std::filesystem::path folder = FilePath(path).parent_path();
    std::vector<std::string> files;
    for (unsigned long i = 0; i < records->card(); ++i) {
        DcmItem* record = records->getItem(i);
        OFString id;
        if (record == nullptr || record->findAndGetOFStringArray(DCM_ReferencedFileID, id).bad() || id.empty()) {
            continue;
        }
        const std::string referenced = ReferencedPath(id.c_str(), folder);
        if (referenced.empty()) {
            ++*refused;
            continue;
        }
        // A medium's names are upper case; some systems mount them lower case.
        std::error_code error;
        std::string lower = Utf8Name(FilePath(referenced).lexically_relative(folder));
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::filesystem::path lowerPath = folder / FilePath(lower);
        files.push_back(!std::filesystem::exists(FilePath(referenced), error) && std::filesystem::exists(lowerPath, error)
                            ? Utf8Name(lowerPath)
                            : referenced);
    }
    return files;
}

}  // namespace zyp_display
