// The registry functions over the registry file: their results, where the file
// lives, and that the file is neither lost nor overwritten when it cannot be read.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com_platform.h"
#include "platform/linux/registry_file.h"
#include "support/registry_sandbox.h"

namespace {

using zyp_test::RegistrySandbox;
using zyp_test::ScopedEnvironment;

// The caller owns the returned handle and has to close it. A failure is recorded but does not end
// the test, so the handle may then be null. The disposition pointer may stay null when the caller
// doesn't need to know whether the key was new.
HKEY Create(const char* path, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, disposition),
              ERROR_SUCCESS)
        << path;
    return key;
}

// The length includes the NUL, which a REG_SZ value needs to be written in quoted form; without it
// the file would hold hex(1) bytes. A null name sets the default value.
void SetString(HKEY key, const char* name, const char* text)
{
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>(std::strlen(text) + 1)),
              ERROR_SUCCESS);
}

// Closes the handle on success, so a test can ask for the result alone without leaking a key.
LONG OpenResult(const char* path)
{
    HKEY key = nullptr;
    const LONG result = RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key);
    if (result == ERROR_SUCCESS) RegCloseKey(key);
    return result;
}

// Directory iteration has no defined order, so the names are sorted to be comparable with a fixed
// list. Subfolders are not entered.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RegistryApi, CreatesOpensWritesAndReadsKeysAndValues)
{
    RegistrySandbox sandbox;
    DWORD disposition = 0;
    // One call creates the whole chain; A and A\B are opened separately further down to show that
    // they exist too.
    HKEY key = Create("A\\B\\C", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetString(key, nullptr, "default");
    SetString(key, "Named", "value");
    const BYTE raw[] = {1, 2, 3};
    EXPECT_EQ(RegSetValueExA(key, "Raw", 0, REG_BINARY, raw, sizeof(raw)), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Key names compare without case, so this finds the existing key and reports it as opened
    // rather than new.
    key = Create("a\\b\\c", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    EXPECT_EQ(OpenResult("A"), ERROR_SUCCESS);
    EXPECT_EQ(OpenResult("A\\B"), ERROR_SUCCESS);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "A\\B\\C", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    // Passing no buffer asks for the size alone: "value" and its NUL make 6 bytes. The name is
    // also spelled differently from the one written.
    EXPECT_EQ(RegQueryValueExA(key, "named", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);
    char small[3] = {'x', 'x', 'x'};
    size = sizeof(small);
    // With too small a buffer the call reports the size needed and leaves the buffer alone, so no
    // cut-off value can be mistaken for a whole one.
    EXPECT_EQ(RegQueryValueExA(key, "Named", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(small, 3), "xxx");
    char text[16] = {};
    size = sizeof(text);
    // An empty name means the same default value that was written with a null name; "default" and
    // its NUL make 8 bytes.
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_STREQ(text, "default");
    BYTE bytes[8] = {};
    size = sizeof(bytes);
    EXPECT_EQ(RegQueryValueExA(key, "Raw", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(RegistryApi, EnumeratesAndDeletesSubkeysTheWayTreeDeletionNeeds)
{
    RegistrySandbox sandbox;
    // Created out of alphabetical order, with Alpha coming into being just as the parent of Inner,
    // so the listing below must be sorted and include such a parent.
    for (const char* path : {"Top\\beta", "Top\\Alpha\\Inner", "Top\\gamma"}) RegCloseKey(Create(path));
    HKEY top = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Top", 0, KEY_ALL_ACCESS, &top), ERROR_SUCCESS);

    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[256];
        // The size is the buffer's capacity going in and the name's length without the NUL coming
        // out, so it has to be reset on every round or a short name would shrink the room for the
        // next.
        DWORD size = sizeof(name);
        const LONG result = RegEnumKeyExA(top, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(result, ERROR_SUCCESS);
        EXPECT_EQ(size, std::strlen(name));
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    // "Alpha" needs 6 bytes with its NUL, so 5 is the largest size that still fails.
    char tiny[5];
    DWORD tinySize = sizeof(tiny);
    EXPECT_EQ(RegEnumKeyExA(top, 0, tiny, &tinySize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // A key with subkeys is not deleted; a leaf is, and the next one moves up to index 0.
    EXPECT_EQ(RegDeleteKeyA(top, "Alpha"), ERROR_ACCESS_DENIED);
    // The path may span several levels below the open handle, and just its last key is removed.
    // Alpha is now a leaf, which is why the next call succeeds, in another spelling.
    EXPECT_EQ(RegDeleteKeyA(top, "Alpha\\Inner"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(top, "ALPHA"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(top, "Alpha"), ERROR_FILE_NOT_FOUND);
    char name[256];
    DWORD size = sizeof(name);
    // Because the remaining keys move up, code that deletes while enumerating has to ask for index
    // 0 again; counting on would skip beta.
    EXPECT_EQ(RegEnumKeyExA(top, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "beta");
    EXPECT_EQ(OpenResult("Top\\Alpha"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(top);

    // A key the file names only through a key below it is a key all the same,
    // and deleting that child does not take it away.
    sandbox.SetContents(sandbox.Contents() + "[HKEY_CLASSES_ROOT\\Bare\\Unlisted\\Leaf]\n\n");
    // Bare and Unlisted have no sections of their own, so deleting the leaf would make them vanish
    // unless the deletion keeps its parent on record. The same must hold one level up when
    // Unlisted goes.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Bare\\Unlisted\\Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(OpenResult("Bare\\Unlisted"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Bare\\Unlisted"), ERROR_SUCCESS);
    EXPECT_EQ(OpenResult("Bare"), ERROR_SUCCESS);
}

TEST(RegistryApi, RefusesBadHandlesPathsAndArguments)
{
    RegistrySandbox sandbox;
    HKEY key = Create("K");
    HKEY out = nullptr;
    // One character more than the 255 a key name may have.
    const std::string longName(256, 'n');
    const BYTE data[] = {'x', 0};

    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x1234), "K", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Nothing", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "K", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    // Each path contains an empty key name: at the start, in the middle and at the end.
    for (const char* path : {"\\K", "K\\\\L", "K\\"}) {
        EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &out, nullptr),
                  ERROR_BAD_PATHNAME)
            << path;
    }
    // These paths are well divided, but a name in them is unacceptable, hence a different error.
    // The file is made of lines, so a name with a line break could not be written as a section.
    for (const std::string& path : {longName, std::string("line\nbreak")}) {
        EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &out, nullptr),
                  ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "V", 0, nullptr, 1, KEY_ALL_ACCESS, nullptr, &out, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "line\nbreak", 0, REG_SZ, data, sizeof(data)), ERROR_INVALID_PARAMETER);
    // A null pointer is refused when the size claims there are bytes to read.
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_SZ, nullptr, 2), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, nullptr), ERROR_INVALID_PARAMETER);
    // An empty path means the key of the handle itself, here the root, which must not be deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);

    // A closed handle is dead.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, data, sizeof(data)), ERROR_INVALID_HANDLE);
    // Nothing refused left a trace.
    EXPECT_EQ(sandbox.Contents(), "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\K]\n\n");
}

TEST(RegistryApi, AKeyDeletedBehindAnOpenHandleIsReportedAsDeleted)
{
    RegistrySandbox sandbox;
    HKEY key = Create("Gone");
    // The deletion goes through the root by name, so the handle from Create stays open and now
    // refers to a key that is gone.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Gone"), ERROR_SUCCESS);
    const BYTE data[] = {'x', 0};
    char name[256];
    DWORD size = sizeof(name);
    EXPECT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, data, sizeof(data)), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    HKEY below = nullptr;
    // Creating a key normally creates its missing parents as well. Here that would bring Gone back
    // through a stale handle, so the call must fail, and the open below confirms that nothing
    // returned.
    EXPECT_EQ(RegCreateKeyExA(key, "Child", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &below,
                              nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(OpenResult("Gone"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(RegistryApi, FirstWriteCreatesMissingFoldersAndLeavesNoTemporaryFile)
{
    RegistrySandbox sandbox;
    const std::filesystem::path nested = sandbox.Folder() / "one" / "two" / "registry.reg";
    sandbox.Redirect(nested);
    // Looking up a key in a missing file gives a plain "not found" and creates nothing; the
    // folders appear with the first write.
    EXPECT_EQ(OpenResult("Nothing"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(nested.parent_path()));

    HKEY key = Create("Made");
    SetString(key, nullptr, "here");
    RegCloseKey(key);
    EXPECT_EQ(sandbox.Contents(), "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Made]\n@=\"here\"\n\n");
    // The lock file stays next to the registry file after a write, so it belongs in the list,
    // while a temporary name there would mean that a write had not cleaned up.
    EXPECT_EQ(FilesIn(nested.parent_path()), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST(RegistryApi, AWriteRemovesTemporariesOfKilledWritersAndNothingElse)
{
    RegistrySandbox sandbox;
    sandbox.SetContents("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Old]\n@=\"value\"\n\n");
    // What a writer killed before its rename leaves, and look-alikes that are not ours.
    for (const char* name : {"registry.reg.tmp-a1B2c3", "registry.reg.tmp-ZZZZZZ", "registry.reg.backup",
                             "registry.reg.tmp-short", "other.reg.tmp-a1B2c3"})
        std::ofstream(sandbox.Folder() / name) << "partial";

    HKEY key = Create("New");
    RegCloseKey(key);
    // A leftover is recognised by the registry file's own name, then .tmp-, then exactly six
    // characters. "short" has five, and other.reg belongs to a different file, so both stay.
    EXPECT_EQ(FilesIn(sandbox.Folder()),
              (std::vector<std::string>{"other.reg.tmp-a1B2c3", "registry.reg", "registry.reg.backup",
                                        "registry.reg.lock", "registry.reg.tmp-short"}));
    EXPECT_EQ(OpenResult("Old"), ERROR_SUCCESS);
}

TEST(RegistryApi, AFileThatCannotBeParsedIsNeverOverwritten)
{
    RegistrySandbox sandbox;
    // The text ends inside a quoted string, as a file would that was cut off in mid-write.
    const std::string damaged = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Kept]\n@=\"cut off";
    sandbox.SetContents(damaged);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "New", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_BADDB);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Kept", 0, KEY_ALL_ACCESS, &key), ERROR_BADDB);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Kept"), ERROR_BADDB);
    EXPECT_EQ(sandbox.Contents(), damaged);
    // The lock is taken before the file is found to be unreadable, so its file exists, but no
    // temporary one was left behind.
    EXPECT_EQ(FilesIn(sandbox.Folder()), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST(RegistryApi, WhatOtherSoftwareWroteSurvivesOurChanges)
{
    RegistrySandbox sandbox;
    const std::string foreign =
        "REGEDIT4\n"
        "\n[HKEY_CURRENT_USER\\Software\\Vendor]\n\"Setting\"=dword:00000007\n"
        "\n[HKEY_CLASSES_ROOT\\Foreign.Class]\n@=\"Theirs\"\n\"Blob\"=hex:de,ad\n";
    sandbox.SetContents(foreign);
    HKEY key = Create("Ours\\Sub");
    SetString(key, nullptr, "mine");
    RegCloseKey(key);
    ASSERT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Ours\\Sub"), ERROR_SUCCESS);
    // Ours was created along with Sub and does not disappear with it, so it needs a deletion of
    // its own, child first.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Ours"), ERROR_SUCCESS);

    // A change rewrites the whole file in the registry's own notation: dword:00000007 becomes the
    // little-endian bytes 07,00,00,00 of type 4, and hex: becomes hex(3):. The data, the order of
    // sections and the foreign root stay the same.
    EXPECT_EQ(sandbox.Contents(),
              "REGEDIT4\n"
              "\n[HKEY_CURRENT_USER\\Software\\Vendor]\n\"Setting\"=hex(4):07,00,00,00\n"
              "\n[HKEY_CLASSES_ROOT\\Foreign.Class]\n@=\"Theirs\"\n\"Blob\"=hex(3):de,ad\n"
              "\n");
}

TEST(RegistryApi, FileLocationFollowsTheEnvironment)
{
    struct Case {
        std::optional<std::string> explicitFile, dataHome, home;
        std::string expected;
    };
    // The explicit file wins, then XDG_DATA_HOME, then .local/share below HOME. An empty variable
    // counts as unset, and a relative XDG_DATA_HOME is passed over, as the last row shows.
    const Case cases[] = {
        {"/x/chosen.reg", "/data", "/home/u", "/x/chosen.reg"},
        {std::nullopt, "/data", "/home/u", "/data/ZYPDynamicOperations/registry.reg"},
        {"", "/data", "/home/u", "/data/ZYPDynamicOperations/registry.reg"},
        {std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/ZYPDynamicOperations/registry.reg"},
        {std::nullopt, "", "/home/u", "/home/u/.local/share/ZYPDynamicOperations/registry.reg"},
        {std::nullopt, "relative", "/home/u", "/home/u/.local/share/ZYPDynamicOperations/registry.reg"},
    };
    for (const Case& c : cases) {
        // The three settings live for one round of the loop and are destroyed before the next case
        // sets its own.
        ScopedEnvironment file("ZYP_REGISTRY_FILE", c.explicitFile);
        ScopedEnvironment data("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        std::string path;
        ASSERT_TRUE(ZYP_image::registry::RegistryFilePath(&path));
        EXPECT_EQ(path, c.expected);
    }
}

}  // namespace
