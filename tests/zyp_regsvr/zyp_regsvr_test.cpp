// zyp-regsvr as a user runs it: on the shared library, on files that are not
// one, with a registry that cannot be written, and with wrong arguments.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "platform/com_platform.h"
#include "support/registry_sandbox.h"

namespace {

namespace fs = std::filesystem;
using zyp_test::RegistrySandbox;

const std::string kTool = ZYP_REGSVR_TOOL;
// Resolved to an absolute path without links, so it can be compared directly with the path found
// in the registry.
const std::string kLibrary = fs::canonical(ZYP_LIBRARY_FILE).string();

// Makes text one literal shell word. Single quotes cannot be escaped inside single quotes, so each
// one closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

struct Outcome {
    // Stays -1 when the tool did not exit normally, for example when a signal ended it, so it
    // matches no expected code.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool through the shell and waits for it. Its two output streams go to files in the
// sandbox folder, which each run overwrites, and are read back afterwards.
Outcome RunTool(const RegistrySandbox& sandbox, const std::vector<std::string>& args, const fs::path& folder = ".")
{
    const fs::path out = sandbox.Folder() / "stdout";
    const fs::path err = sandbox.Folder() / "stderr";
    // The && keeps the tool from running if the folder cannot be entered. The tool's path and the
    // redirections are resolved after the cd, so they have to be valid from that folder.
    std::string command = "cd ";
    command.append(Quoted(folder.string())).append(" && ").append(Quoted(kTool));
    for (const std::string& arg : args) command.append(" ").append(Quoted(arg));
    command.append(" >").append(Quoted(out.string())).append(" 2>").append(Quoted(err.string()));
    const int status = std::system(command.c_str());
    Outcome outcome;
    // std::system returns a wait status, not the exit code itself, so it has to be unpacked.
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    outcome.out = zyp_test::ReadWholeFile(out);
    outcome.err = zyp_test::ReadWholeFile(err);
    return outcome;
}

// Reads the default value of the class's InprocServer32 key, the library path that COM loads. An
// empty string means that nothing is registered.
std::string InprocServerPath()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{3460C9A7-EB87-4AFE-94B8-653167077015}\\InprocServer32", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return "";
    }
    char path[600] = {};
    // One byte of the zeroed buffer is held back, so the text ends in a NUL even if the stored
    // value has none. 600 bytes also exceed the longest path the tests below register.
    DWORD size = sizeof(path) - 1;
    RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    return path;
}

TEST(ZypRegsvr, RegistersAndUnregistersTheLibraryAndSaysSo)
{
    RegistrySandbox sandbox;
    Outcome run = RunTool(sandbox, {kLibrary});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "DllRegisterServer in " + kLibrary + " succeeded: S_OK (0x00000000)\n");
    EXPECT_EQ(InprocServerPath(), kLibrary);

    run = RunTool(sandbox, {"-u", kLibrary});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "DllUnregisterServer in " + kLibrary + " succeeded: S_OK (0x00000000)\n");
    EXPECT_EQ(InprocServerPath(), "");

    // Silent mode must still do the work: after the unregistration above, the path can only be
    // back because this run wrote it.
    run = RunTool(sandbox, {"-s", kLibrary});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(InprocServerPath(), kLibrary);
}

// dlopen looks up a name without a slash in the library search path, not in the current folder, so
// the tool has to turn a bare name into a path for this to work.
TEST(ZypRegsvr, ABareFileNameIsTheFileInTheCurrentFolder)
{
    RegistrySandbox sandbox;
    const fs::path copy = sandbox.Folder() / "libCopied.so";
    fs::copy_file(kLibrary, copy);
    const Outcome run = RunTool(sandbox, {"libCopied.so"}, sandbox.Folder());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(InprocServerPath(), fs::canonical(copy).string());
}

// A host that loaded the library by a relative path and moved on to another
// folder still registers the file it loaded.
TEST(LibraryRegistration, ALibraryLoadedByARelativePathRegistersItsOwnFile)
{
    RegistrySandbox sandbox;
    fs::create_directories(sandbox.Folder() / "sub");
    const fs::path copy = sandbox.Folder() / "sub" / "libRelative.so";
    fs::copy_file(kLibrary, copy);
    const fs::path previous = fs::current_path();
    fs::current_path(sandbox.Folder());
    void* library = dlopen("./sub/libRelative.so", RTLD_NOW | RTLD_LOCAL);
    // Leaves the folder before registering: from here the relative path leads nowhere, so the
    // library must find its own file in another way.
    fs::current_path("/");
    ASSERT_NE(library, nullptr) << dlerror();
    void* entry = dlsym(library, "DllRegisterServer");
    ASSERT_NE(entry, nullptr);
    HRESULT (*registerServer)() = nullptr;
    // Copies the pointer's bytes because dlsym returns an object pointer, which C++ does not
    // portably convert to a function pointer.
    std::memcpy(&registerServer, &entry, sizeof(entry));

    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_EQ(InprocServerPath(), fs::canonical(copy).string());
    dlclose(library);
    // The current folder belongs to the whole process, so later tests would otherwise run from
    // "/".
    fs::current_path(previous);
}

TEST(ZypRegsvr, AFailedRegistrationIsNamedAndEndsNonZero)
{
    RegistrySandbox sandbox;
    const fs::path regular = sandbox.Folder() / "plain-file";
    zyp_test::WriteWholeFile(regular, "x");
    // The registry path now leads through a regular file as if it were a folder, so it can be
    // neither created nor opened.
    sandbox.Redirect(regular / "registry.reg");

    Outcome run = RunTool(sandbox, {kLibrary});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.err, "DllRegisterServer in " + kLibrary + " failed: SELFREG_E_CLASS (0x80040201)\n");
    run = RunTool(sandbox, {"-s", kLibrary});
    // Silent mode drops the message but not the exit code, which is then the only sign of failure.
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out + run.err, "");
}

// A path that does not fit the registration's buffer would be registered cut short.
TEST(ZypRegsvr, ALibraryWhosePathIsTooLongIsNotRegistered)
{
    RegistrySandbox sandbox;
    // Adds 60-character folders until the path has at least 520 characters, beyond the 512-byte
    // buffer, while each single name stays within usual file system limits.
    fs::path folder = sandbox.Folder();
    while (folder.string().size() < 520) folder /= std::string(60, 'd');
    fs::create_directories(folder);
    const fs::path copy = folder / "libZYPDynamicOperations.so";
    fs::copy_file(kLibrary, copy);

    const Outcome run = RunTool(sandbox, {copy.string()});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_NE(run.err.find("SELFREG_E_CLASS (0x80040201)"), std::string::npos) << run.err;
    // The refusal must come before anything is written, so not even an empty registry file
    // appears.
    EXPECT_FALSE(sandbox.FileExists());
}

// The path is registered as the file system's bytes: a UTF-8 folder name comes
// through unchanged, and a path of exactly the buffer's room is refused, one
// byte shorter registered.
TEST(ZypRegsvr, APathIsRegisteredByteForByteOrNotAtAll)
{
    // With the NUL counted, the longest path that fits has 511 bytes.
    constexpr std::size_t kRoom = 512;  // registration's buffer, with the NUL
    const std::string name = "libZYPDynamicOperations.so";
    // The folder below sandbox, its name padded with 'p' to make the library's path total bytes long.
    auto pathOfLength = [&](const fs::path& sandbox, std::size_t total) {
        std::string path = sandbox.string() + "/";
        std::size_t part = 0;
        // Stops when the path, a slash and the 26-byte file name add up to total. For 511 that is
        // a folder path of 484 bytes.
        while (path.size() + 1 + name.size() < total) {
            // Folder names of at most 200 bytes, none of them empty.
            if (part == 200 && path.size() + 2 + name.size() < total) {
                // A new folder is begun only if at least one more p fits behind the slash, so the
                // result neither has an empty name nor overshoots total.
                path += "/";
                part = 0;
            }
            path += "p";
            ++part;
        }
        return path + "/" + name;
    };
    struct Case {
        const char* what;
        std::size_t length;  // 0: the UTF-8 folder
        bool registered;
    };
    const Case cases[] = {{"CJK and Cyrillic folder with spaces", 0, true},
                          {"one byte shorter than the buffer", kRoom - 1, true},
                          {"as long as the buffer", kRoom, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistrySandbox sandbox;
        // Chinese "test folder", Russian "Ivan", and a character beyond the 16-bit range.
        const std::string copy = c.length == 0
                                     ? (sandbox.Folder() / "\xE6\xB5\x8B\xE8\xAF\x95 \xE7\x9B\xAE\xE5\xBD\x95" /
                                        "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xF0\xA0\x80\x8B" / name).string()
                                     : pathOfLength(sandbox.Folder(), c.length);
        if (c.length != 0) {
            // Also catches a sandbox path that is already too long to be padded to the wanted
            // length.
            ASSERT_EQ(copy.size(), c.length);
        }
        fs::create_directories(fs::path(copy).parent_path());
        fs::copy_file(kLibrary, copy);

        const Outcome run = RunTool(sandbox, {"-s", copy});
        EXPECT_EQ(run.exitCode, c.registered ? 0 : 5) << run.err;
        EXPECT_EQ(InprocServerPath(), c.registered ? copy : "");
        if (!c.registered) {
            EXPECT_FALSE(sandbox.FileExists());
        }
    }
}

// Each kind of failure has its own exit code: 1 for wrong arguments, 3 for a library that does not
// load, 4 for a missing entry point. A failed registration, tested above, ends with 5.
TEST(ZypRegsvr, WrongUsageAndMissingLibrariesOrEntryPointsEndNonZero)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Only a part of the error output is matched, since the loader's own wording may surround
        // it.
        std::string said;
    };
    const Case cases[] = {
        {{}, 1, "usage: zyp-regsvr"},
        {{"-x", kLibrary}, 1, "unknown option -x"},
        {{kLibrary, kLibrary}, 1, "only one library"},
        {{"/nonexistent/libNothing.so"}, 3, "cannot load /nonexistent/libNothing.so"},
        {{"libm.so.6"}, 4, "libm.so.6 has no entry point DllRegisterServer"},
        {{"-u", "libm.so.6"}, 4, "libm.so.6 has no entry point DllUnregisterServer"},
    };
    // One sandbox serves all cases because none of them may create the registry file; the check
    // after the loop covers them together.
    RegistrySandbox sandbox;
    for (const Case& c : cases) {
        const Outcome run = RunTool(sandbox, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.said;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(sandbox.FileExists());
}

TEST(ZypRegsvr, VersionIsThePackagesAndTouchesNoLibrary)
{
    RegistrySandbox sandbox;
    const Outcome run = RunTool(sandbox, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "zyp-regsvr " ZYP_VERSION "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(sandbox.FileExists());
}

}  // namespace
