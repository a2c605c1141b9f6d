// DllRegisterServer and DllUnregisterServer over a private registry file, and
// the routines of the registration unit they are made of.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Server/Tools/Project/registry.h"
#include "Server/module_state.h"
#include "platform/linux/registry_document.h"
#include "support/registry_sandbox.h"

namespace {

using ZYP_image::registry::RegistryDocument;
using zyp_test::BorrowedModuleHandle;
using zyp_test::RegistrySandbox;

constexpr const char* kFriendlyName = "Dynamic image operations";
constexpr const char* kProgID = "ZYPDynamicOperations.1";
constexpr const char* kVersionIndependentProgID = "ZYPDynamicOperations";
// Every class registers under the same two ProgID keys, so the CLSID values there can hold just
// one class text; the tests expect this one, which makes the order of registration part of what is
// checked.
constexpr const char* kLastClass = "{B647A2C1-7502-4971-95B1-264E25DC653A}";
// Tests address these by position: one puts an undeletable subkey below element 0 and expects
// elements 1 to 3 to go. The literal counts of 4 in the value total, the CLSID subkey count and
// that loop must follow the length of this array.
const char* const kClassTexts[] = {"{3460C9A7-EB87-4AFE-94B8-653167077015}", "{D32FA578-1D2E-4706-9CCC-F10374B94AA1}",
                                   "{A2C4F9E0-FBF0-4588-B8B0-EC4F7B24CD95}", kLastClass};

// The framework builds a new object for every test. Members are constructed in declaration order
// and destroyed in reverse, so the sandbox is in place before the module handle is borrowed and is
// still there when the handle is given up.
class Registration : public testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs with an empty
    // libraryPath. The path is asked of the module itself because that is the text expected in
    // InprocServer32.
    void SetUp() override
    {
        ASSERT_NE(module.Library(), nullptr);
        char path[512];
        ASSERT_NE(GetModuleFileNameA(static_cast<HMODULE>(module.Library()), path, sizeof(path)), 0u);
        libraryPath = path;
    }

    RegistrySandbox sandbox;
    BorrowedModuleHandle module;
    std::string libraryPath;
};

// Any result other than success counts as absent, not just a missing key. The handle is closed at
// once, so a check leaves nothing open that later steps could trip over.
bool KeyExists(const std::string& path)
{
    HKEY key = nullptr;
    const LONG result = RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
    if (result == ERROR_SUCCESS) RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// A string value as stored: its type, its length with the NUL, its text.
void ExpectStoredString(const std::string& path, const char* name, const std::string& expected)
{
    // A null name means the key's default value, shown in the trace as the @ that the file uses
    // for it.
    SCOPED_TRACE(path + " : " + (name ? name : "@"));
    HKEY key = nullptr;
    // A fatal assertion leaves just this helper, not the calling test, so the remaining entries
    // are still checked and reported after one key turns out to be missing.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    char data[600] = {};
    DWORD size = sizeof(data);
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_SZ);
    // The stored size counts the terminating NUL: "Apartment" has 9 characters and must be stored
    // as 10 bytes.
    EXPECT_EQ(size, expected.size() + 1);
    // Building the string from an explicit length keeps the NUL in the comparison, so a missing
    // terminator or a NUL in the middle shows up instead of ending the text early.
    EXPECT_EQ(std::string(data, size), expected + '\0');
}

// Writes the default value of a key below HKEY_CLASSES_ROOT through the registration unit's own
// routine, which the tests use to plant keys that registration does not make.
void Add(const std::string& path, const char* value)
{
    ASSERT_TRUE(ZYP_image::WriteClassesRootValue(path.c_str(), nullptr, value, nullptr)) << path;
}

// The check is non-fatal because fatal assertions need a function returning void. If parsing
// fails, the document comes back empty and the caller's counts fail as well.
RegistryDocument ParsedFile(const RegistrySandbox& sandbox)
{
    RegistryDocument document;
    EXPECT_TRUE(RegistryDocument::Parse(sandbox.Contents(), &document));
    return document;
}

TEST_F(Registration, WritesTheTenEntriesOfEveryClassAndBothProgIDs)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);

    for (const char* clsid : kClassTexts) {
        const std::string classKey = std::string("CLSID\\") + clsid;
        ExpectStoredString(classKey, nullptr, kFriendlyName);
        ExpectStoredString(classKey + "\\InprocServer32", nullptr, libraryPath);
        ExpectStoredString(classKey + "\\InprocServer32", "ThreadingModel", "Apartment");
        ExpectStoredString(classKey + "\\ProgID", nullptr, kProgID);
        ExpectStoredString(classKey + "\\VersionIndependentProgID", nullptr, kVersionIndependentProgID);
    }
    // The shared ProgID keys name the class registered last.
    ExpectStoredString(kVersionIndependentProgID, nullptr, kFriendlyName);
    ExpectStoredString("ZYPDynamicOperations\\CLSID", nullptr, kLastClass);
    ExpectStoredString("ZYPDynamicOperations\\CurVer", nullptr, kProgID);
    ExpectStoredString(kProgID, nullptr, kFriendlyName);
    ExpectStoredString("ZYPDynamicOperations.1\\CLSID", nullptr, kLastClass);

    // Nothing else is in the file, and every value there is a plain string.
    const RegistryDocument document = ParsedFile(sandbox);
    std::size_t values = 0;
    for (const auto& key : document.Keys()) {
        for (const auto& value : key.values) {
            EXPECT_EQ(value.type, REG_SZ) << key.path;
            ++values;
        }
    }
    // Each class has five values of its own: the name, the library path, the threading model and
    // the two ProgID links. The five below the shared ProgID keys exist once for all classes,
    // giving 4 * 5 + 5 = 25.
    EXPECT_EQ(values, 4u * 5 + 5);
    EXPECT_EQ(document.SubkeyNames("HKEY_CLASSES_ROOT"),
              (std::vector<std::string>{"CLSID", kVersionIndependentProgID, kProgID}));
    EXPECT_EQ(document.SubkeyNames("HKEY_CLASSES_ROOT\\CLSID").size(), 4u);
    // This looks at the raw text, so it also fixes the order of the two values within the section.
    // The path is inserted unescaped, which matches as long as it holds no quote or backslash,
    // since the file writes those with a backslash in front.
    EXPECT_NE(sandbox.Contents().find("\n[HKEY_CLASSES_ROOT\\CLSID\\{3460C9A7-EB87-4AFE-94B8-653167077015}"
                                      "\\InprocServer32]\n@=\"" +
                                      libraryPath + "\"\n\"ThreadingModel\"=\"Apartment\"\n"),
              std::string::npos);
}

TEST_F(Registration, RegisteringTwiceLeavesWhatRegisteringOnceLeaves)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    const std::string once = sandbox.Contents();
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // Comparing the whole text covers the order of sections and values too, so a second run may
    // neither append nor move anything.
    EXPECT_EQ(sandbox.Contents(), once);
}

TEST_F(Registration, UnregisteringRemovesEverythingBelowItsKeysAndNothingElse)
{
    // These three keys are planted before registration and must outlive the unregistration. The
    // last two share a prefix with a ProgID key, so removal by prefix instead of by whole key name
    // would take them as well.
    Add("CLSID\\{00000000-0000-0000-0000-000000000001}", "another class");
    Add("ZYPDynamicOperations.2", "a later version, not ours to remove");
    Add("ZYPDynamicOperationsX", "a name that merely starts like ours");
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // A key with subkeys cannot be deleted directly, so removal has to work upwards from the
    // leaves. This chain puts four levels below a class key, and the next one puts a key below a
    // subkey that registration itself made.
    Add(std::string("CLSID\\") + kClassTexts[1] + "\\Added\\Two\\Three\\Four", "deep");
    Add(std::string("CLSID\\") + kClassTexts[2] + "\\InprocServer32\\Below", "x");
    Add("ZYPDynamicOperations\\Shell\\Open", "x");
    Add("ZYPDynamicOperations.1\\Extra", "x");
    // A file written by hand may name a deep key without sections for the keys above it.
    sandbox.SetContents(sandbox.Contents() + "[HKEY_CLASSES_ROOT\\CLSID\\" + kClassTexts[3] +
                        "\\Unlisted\\Leaf]\n@=\"x\"\n\n");

    EXPECT_EQ(DllUnregisterServer(), S_OK);
    for (const char* clsid : kClassTexts) EXPECT_FALSE(KeyExists(std::string("CLSID\\") + clsid)) << clsid;
    EXPECT_FALSE(KeyExists(kVersionIndependentProgID));
    EXPECT_FALSE(KeyExists(kProgID));
    ExpectStoredString("CLSID\\{00000000-0000-0000-0000-000000000001}", nullptr, "another class");
    ExpectStoredString("ZYPDynamicOperations.2", nullptr, "a later version, not ours to remove");
    ExpectStoredString("ZYPDynamicOperationsX", nullptr, "a name that merely starts like ours");
}

TEST_F(Registration, UnregisteringWithNothingRegisteredSucceedsAndChangesNothing)
{
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    // A missing file counts as an empty registry, and having nothing to remove must not bring the
    // file into being.
    EXPECT_FALSE(sandbox.FileExists());

    const std::string foreign = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Other]\n@=\"x\"\n\n";
    sandbox.SetContents(foreign);
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(sandbox.Contents(), foreign);
}

TEST_F(Registration, ARegistryThatCannotBeWrittenFailsTheRegistration)
{
    const std::filesystem::path regular = sandbox.Folder() / "plain-file";
    zyp_test::WriteWholeFile(regular, "not a folder");
    // The parent of the registry file is now a regular file, so neither folder nor file can be
    // created below it. Unlike permission bits, this also stops a process running as root.
    sandbox.Redirect(regular / "registry.reg");

    EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(zyp_test::ReadWholeFile(regular), "not a folder");
    // Nothing can be there, so there is nothing to remove.
    EXPECT_EQ(DllUnregisterServer(), S_OK);
}

TEST_F(Registration, ARegistryThatCannotBeParsedFailsBothWaysAndIsLeftAsItWas)
{
    // The section line has no closing bracket, so the text does not parse even though the class it
    // means is easy to recognise.
    const std::string damaged = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID\\{3460C9A7-EB87-4AFE-94B8-653167077015}\n";
    sandbox.SetContents(damaged);
    EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
    // A file that exists but cannot be read is a failure here, in contrast to a missing one,
    // because whether the keys are still in it is unknown.
    EXPECT_EQ(DllUnregisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(sandbox.Contents(), damaged);
}

TEST_F(Registration, AKeyThatCannotBeDeletedFailsTheUnregistrationAfterRemovingTheRest)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // Other software left a subkey whose name is longer than a key name may be.
    const std::string stuck = std::string("CLSID\\") + kClassTexts[0] + "\\" + std::string(300, 'k');
    sandbox.SetContents(sandbox.Contents() + "[HKEY_CLASSES_ROOT\\" + stuck + "]\n\n");

    EXPECT_EQ(DllUnregisterServer(), SELFREG_E_CLASS);
    // The class key has to stay because its overlong subkey does. The loop after it starts at 1
    // and shows that one failure does not stop the removal of the other classes.
    EXPECT_TRUE(KeyExists(std::string("CLSID\\") + kClassTexts[0]));
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(KeyExists(std::string("CLSID\\") + kClassTexts[i]));
    EXPECT_FALSE(KeyExists(kVersionIndependentProgID));
    EXPECT_FALSE(KeyExists(kProgID));
}

TEST_F(Registration, ABrokenInvariantIsReportedAndNeverAbortsTheHost)
{
    // A value that names no module: the library's path cannot be had.
    ZYP_image::moduleHandle = reinterpret_cast<HMODULE>(16);
    // Standard error is captured because a debug build prints the failed condition there, while a
    // build with NDEBUG must print nothing. Both return E_UNEXPECTED, and neither may have touched
    // the registry file by then.
    testing::internal::CaptureStderr();
    EXPECT_EQ(DllRegisterServer(), E_UNEXPECTED);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sandbox.FileExists());
#ifndef NDEBUG
    EXPECT_NE(said.find("dwResult != 0"), std::string::npos) << said;
#else
    EXPECT_EQ(said, "");
#endif
}

TEST(ClsidToText, WritesTheClassTextOnlyIntoABufferLargeEnough)
{
    // A class text is 32 hex digits, 4 hyphens and 2 braces, so 38 characters, or 39 with the NUL.
    // Length 38 is therefore one byte short and 39 is the first that fits.
    for (const int length : {0, 1, 38, 39, 40}) {
        SCOPED_TRACE(length);
        // Eight extra bytes of '#' follow the length passed on, so a write past the end lands in
        // the vector and is noticed. For length 0 the whole buffer is such a margin.
        std::vector<char> buffer(static_cast<std::size_t>(length) + 8, '#');
        testing::internal::CaptureStderr();
        const bool written = ZYP_image::ClsidToText(ZYP_image::CLSID_ZYP16bit, buffer.data(), length);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, length >= ZYP_image::CLSID_STRING_SIZE);
        if (written) {
            EXPECT_STREQ(buffer.data(), "{D32FA578-1D2E-4706-9CCC-F10374B94AA1}");
        } else if (length > 0) {
            // A refused call still leaves an empty string, provided there is a byte to hold it.
            // With length 0 nothing may be written, which the loop below verifies.
            EXPECT_EQ(buffer[0], '\0');
        }
        // Not a byte beyond the length given.
        for (std::size_t i = static_cast<std::size_t>(length); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << i;
#ifndef NDEBUG
        EXPECT_EQ(said.find("length >= CLSID_STRING_SIZE") != std::string::npos, !written) << said;
#endif
    }
}

// Each child process registers a class of its own under ProgIDs of its own,
// all at once; with lost updates some entries would be missing afterwards.
TEST_F(Registration, RegistrationsFromSeveralProcessesAtOnceAllLand)
{
    constexpr int kProcesses = 8;
    auto progID = [](int i) { return "ZYPTest" + std::to_string(i); };
    auto clsid = [](int i) {
        CLSID id = ZYP_image::CLSID_ZYP8bit;
        // Changing the first field alone gives distinct class texts: i = 1 yields one starting
        // with {10000001 and i = 2 one starting with {10000002.
        id.Data1 = static_cast<std::uint32_t>(0x10000000 + i);
        return id;
    };

    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string name = progID(i);
            const std::string versioned = name + ".1";
            // Child 0 runs the complete registration with its four classes while the others add
            // one class each, so both entry points compete for the same file.
            const HRESULT hr = i == 0 ? DllRegisterServer()
                                      : ZYP_image::RegisterClassEntries(ZYP_image::moduleHandle, clsid(i),
                                                                        kFriendlyName, name.c_str(), versioned.c_str());
            // The child must end here with _exit. Returning would run the fixture's cleanup and
            // the remaining tests a second time in the copied process, while its siblings still
            // use the sandbox.
            _exit(hr == S_OK ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The exit code means something only after a normal exit, so WIFEXITED is tested first; a
        // child killed by a signal counts as failed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    for (const char* text : kClassTexts) ExpectStoredString(std::string("CLSID\\") + text, nullptr, kFriendlyName);
    ExpectStoredString("ZYPDynamicOperations\\CLSID", nullptr, kLastClass);
    // Counting starts at 1 because child 0 registered the regular classes and no ZYPTest0 key
    // exists. Each other child must have left all ten of its values.
    for (int i = 1; i < kProcesses; ++i) {
        char text[ZYP_image::CLSID_STRING_SIZE];
        ASSERT_TRUE(ZYP_image::ClsidToText(clsid(i), text, sizeof(text)));
        const std::string classKey = std::string("CLSID\\") + text;
        ExpectStoredString(classKey, nullptr, kFriendlyName);
        ExpectStoredString(classKey + "\\InprocServer32", nullptr, libraryPath);
        ExpectStoredString(classKey + "\\InprocServer32", "ThreadingModel", "Apartment");
        ExpectStoredString(classKey + "\\ProgID", nullptr, progID(i) + ".1");
        ExpectStoredString(classKey + "\\VersionIndependentProgID", nullptr, progID(i));
        ExpectStoredString(progID(i), nullptr, kFriendlyName);
        ExpectStoredString(progID(i) + "\\CLSID", nullptr, text);
        ExpectStoredString(progID(i) + "\\CurVer", nullptr, progID(i) + ".1");
        ExpectStoredString(progID(i) + ".1", nullptr, kFriendlyName);
        ExpectStoredString(progID(i) + ".1\\CLSID", nullptr, text);
    }
}

}  // namespace
