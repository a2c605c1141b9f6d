/*
 * Finds the registry file, loads it into a RegistryDocument and replaces it whole when a change
 * asks for that. LoadRegistry resolves the path and parses what is there without taking a lock.
 * ModifyRegistry makes the folder first, takes the lock, loads, runs the caller's change on the
 * document and hands the serialised text to ReplaceFile. The load has to come after the lock, or a
 * change another process made in between would be overwritten. The helpers pass errno values
 * around, and ResultFromErrno turns them into Windows result codes at the edges.
 */
#include "platform/linux/registry_file.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZYP_image::registry {

namespace {

constexpr const char* kFolderName = "ZYPDynamicOperations";
constexpr const char* kFileName = "registry.reg";

// Only errors without a code of their own depend on writing: EIO gives ERROR_CANTWRITE for a
// writer and ERROR_CANTREAD for a reader.
LONG ResultFromErrno(int error, bool writing)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_OUTOFMEMORY;
    default:
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

bool HomeFolder(std::string* home)
{
    const char* fromEnvironment = std::getenv("HOME");
    if (fromEnvironment != nullptr && fromEnvironment[0] == '/') {
        *home = fromEnvironment;
        return true;
    }
    // Reached when HOME is unset or relative. sysconf returns -1 when the system states no limit,
    // and 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with a null found when the user has no entry, so both must be checked.
    // The strings in entry point into buffer, so pw_dir is copied out before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return false;
    }
    *home = found->pw_dir;
    return true;
}

// "/a/b.reg" gives "/a", "/b.reg" gives "/", and a bare "b.reg" gives ".", so the result can
// always be opened as a folder.
std::string FolderOf(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

// mkdir -p; 0 or the errno of the first level that could not be made.
int CreateFolders(const std::string& folder)
{
    // Starting at 1 skips a leading slash: "/a/b" makes "/a" at end 2, then "/a/b" at end 4.
    for (std::size_t end = 1; end <= folder.size(); ++end) {
        if (end != folder.size() && folder[end] != '/') continue;
        const std::string level = folder.substr(0, end);
        if (mkdir(level.c_str(), 0700) == 0) continue;
        // Saved at once because the stat below may overwrite errno. An existing level counts as
        // made only if it is a folder, or a link to one.
        const int error = errno;
        struct stat info {};
        if (error == EEXIST && stat(level.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) continue;
            return ENOTDIR;
        }
        return error;
    }
    return 0;
}

// 0 with the whole file in *text; ENOENT (or ENOTDIR) when it is not there.
int ReadWholeFile(const std::string& file, std::string* text)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    text->clear();
    char chunk[65536];
    int error = 0;
    while (true) {
        const ssize_t n = read(fd, chunk, sizeof(chunk));
        if (n > 0) {
            text->append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    close(fd);
    return error;
}

// A missing file resets *document to empty and succeeds, so a first write can start from nothing.
// Other read errors are reported, since treating them as empty would let the next write drop
// existing keys.
LONG LoadFrom(const std::string& file, RegistryDocument* document)
{
    std::string text;
    const int error = ReadWholeFile(file, &text);
    if (error == ENOENT || error == ENOTDIR) {
        *document = RegistryDocument();
        return ERROR_SUCCESS;
    }
    if (error != 0) return ResultFromErrno(error, false);
    return RegistryDocument::Parse(text, document) ? ERROR_SUCCESS : ERROR_BADDB;
}

int WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    // write may accept fewer bytes than asked, so each round continues at done until the whole
    // text is out.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

constexpr const char* kTemporaryMark = ".tmp-";

// Temporary files are made only under the writers' lock, so one that exists while
// we hold it was left by a writer killed before its rename. Its contents never
// became the registry; removing it keeps killed writers from filling the folder.
void RemoveLeftoverTemporaries(const std::string& file, const std::string& folder)
{
    // For "/d/registry.reg" the prefix is "registry.reg.tmp-"; the six further characters required
    // below are those mkostemp puts in place of XXXXXX. The ".lock" file therefore never matches.
    const std::string prefix = file.substr(file.find_last_of('/') + 1) + kTemporaryMark;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            unlink((folder + "/" + name).c_str());
    }
    closedir(dir);
}

// The new contents go to a temporary file beside the old one, reach the disk,
// and only then take its name; a crash leaves either the old or the new file.
LONG ReplaceFile(const std::string& file, const std::string& folder, const std::string& text)
{
    mode_t mode = 0644;
    struct stat old {};
    // mkostemp creates its file with mode 0600, so the old file's permission bits are carried over
    // by the fchmod below; 0644 serves when there is no old file.
    if (stat(file.c_str(), &old) == 0) mode = old.st_mode & 07777;

    RemoveLeftoverTemporaries(file, folder);
    std::string temporary = file + kTemporaryMark + "XXXXXX";
    // Writes the chosen name back into temporary, which rename and unlink then use. The clean-up
    // has to run before this, or it would remove the new file too.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return ResultFromErrno(errno, true);
    int error = WriteAll(fd, text);
    if (error == 0 && fchmod(fd, mode) != 0) error = errno;
    if (error == 0 && fsync(fd) != 0) error = errno;
    // The close runs whatever happened before, but its error counts only if no earlier one is
    // held. The rename is reached only when every step so far succeeded.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return ResultFromErrno(error, true);
    }
    // The rename itself lasts once the folder is on disk; failing here loses nothing written.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return ERROR_SUCCESS;
}

// Holds an exclusive flock for the object's lifetime. The lock sits on a separate file because
// rename puts a new inode under the registry's name, and a lock on the old inode would not stop
// the next writer. The lock file stays in place after use for the same reason. Check Locked()
// before relying on it.
class WriterLock {
public:
    explicit WriterLock(const std::string& file)
    {
        const std::string lockFile = file + ".lock";
        fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            return;
        }
        while (flock(fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error = errno;
            return;
        }
        locked = true;
    }
    ~WriterLock()
    {
        if (fd >= 0) close(fd);  // closing releases the lock
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    bool Locked() const { return locked; }
    int Error() const { return error; }

private:
    int fd = -1;
    int error = 0;
    bool locked = false;
};

}  // namespace

bool RegistryFilePath(std::string* path)
{
    const char* explicitFile = std::getenv("ZYP_REGISTRY_FILE");
    if (explicitFile != nullptr && explicitFile[0] != '\0') {
        *path = explicitFile;
        return true;
    }
    std::string base;
    // A relative XDG_DATA_HOME is invalid and ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
    } else {
        if (!HomeFolder(&base)) return false;
        base += "/.local/share";
    }
    *path = base + "/" + kFolderName + "/" + kFileName;
    return true;
}

LONG LoadRegistry(RegistryDocument* document)
{
    std::string file;
    if (!RegistryFilePath(&file)) return ERROR_PATH_NOT_FOUND;
    return LoadFrom(file, document);
}

LONG ModifyRegistry(const std::function<LONG(RegistryDocument&, bool* changed)>& change)
{
    std::string file;
    if (!RegistryFilePath(&file)) return ERROR_PATH_NOT_FOUND;
    const std::string folder = FolderOf(file);
    // The lock file lies in this folder, so the folder must exist before WriterLock opens it.
    if (const int error = CreateFolders(folder)) return ResultFromErrno(error, true);

    WriterLock lock(file);
    if (!lock.Locked()) return ResultFromErrno(lock.Error(), true);

    RegistryDocument document;
    LONG result = LoadFrom(file, &document);
    // Returning here keeps a file that failed to load from being replaced by an empty document.
    if (result != ERROR_SUCCESS) return result;
    bool changed = false;
    result = change(document, &changed);
    if (result != ERROR_SUCCESS || !changed) return result;
    // lock is still in scope, so it is released only after the rename has taken effect.
    return ReplaceFile(file, folder, document.Serialize());
}

}  // namespace ZYP_image::registry
