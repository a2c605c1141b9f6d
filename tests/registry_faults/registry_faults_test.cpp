// The registry file under faults: writers killed at any moment of a change,
// and several processes changing it at once. A killed writer leaves the file
// whole (the old contents or the new), later writers are not blocked by it,
// and no process loses a key of another's or of unrelated software.
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/linux/registry_document.h"
#include "support/registry_sandbox.h"

namespace {

using ZYP_image::registry::RegistryDocument;
using zyp_test::BorrowedModuleHandle;
using zyp_test::RegistrySandbox;

constexpr const char* kLastClassKey = "CLSID\\{B647A2C1-7502-4971-95B1-264E25DC653A}";

LONG WriteString(const std::string& path, const char* name, const std::string& data)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() + 1));
    RegCloseKey(key);
    return result;
}

// The string value, or "<missing>".
std::string ReadString(const std::string& path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<missing>";
    char data[600] = {};
    DWORD size = sizeof(data) - 1;
    DWORD type = 0;
    const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return "<missing>";
    return std::string(data);
}

// Keys of software that has nothing to do with this library, written first
// and last so that a file cut short or spliced would lose one of them.
const std::vector<std::pair<std::string, std::string>> kUnrelated = {
    {"AAA.Unrelated\\CLSID", "{00000000-1111-2222-3333-444444444444}"},
    {"CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32", "other.so"},
    {"zzz.Unrelated\\Shell\\Open", "open it"},
};

void WriteUnrelated()
{
    for (const auto& [path, data] : kUnrelated) ASSERT_EQ(WriteString(path, nullptr, data), ERROR_SUCCESS) << path;
}

void ExpectUnrelatedIntact()
{
    for (const auto& [path, data] : kUnrelated) EXPECT_EQ(ReadString(path, nullptr), data) << path;
}

class RegistryFaults : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(module.Library(), nullptr); }

    RegistrySandbox sandbox;
    BorrowedModuleHandle module;
};

// In the child: registration, removal and a counter value, over and over,
// until killed. Each change is a whole-file replacement.
[[noreturn]] void WriteUntilKilled()
{
    for (unsigned n = 0;; ++n) {
        DllRegisterServer();
        WriteString("Counter", nullptr, std::to_string(n) + ":" + std::to_string(n));
        DllUnregisterServer();
    }
}

TEST_F(RegistryFaults, WriterKilledAtAnyMomentLeavesAWholeFile)
{
    WriteUnrelated();
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) WriteUntilKilled();
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        if (!sandbox.FileExists()) continue;  // killed before the first change landed
        RegistryDocument document;
        ASSERT_TRUE(RegistryDocument::Parse(sandbox.Contents(), &document)) << sandbox.Contents();
        ExpectUnrelatedIntact();
        // A counter value is either absent or one whole write.
        const std::string counter = ReadString("Counter", nullptr);
        if (counter != "<missing>") {
            const std::size_t colon = counter.find(':');
            ASSERT_NE(colon, std::string::npos) << counter;
            EXPECT_EQ(counter.substr(0, colon), counter.substr(colon + 1));
        }
        if (HasFailure()) return;
    }
    // No killed writer left the file locked or broken for the next one.
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(ReadString(kLastClassKey, nullptr), "Dynamic image operations");
    EXPECT_EQ(ReadString(std::string(kLastClassKey) + "\\InprocServer32", "ThreadingModel"), "Apartment");
    ExpectUnrelatedIntact();
}

// In the child: its own keys, written one by one between registrations and
// removals; the exit status counts the writes that were refused.
[[noreturn]] void WriteOwnKeys(int writer, int keys)
{
    int refused = 0;
    for (int k = 0; k < keys; ++k) {
        if (WriteString("Writer" + std::to_string(writer) + "\\Key" + std::to_string(k), "Data",
                        std::to_string(writer) + "-" + std::to_string(k)) != ERROR_SUCCESS)
            ++refused;
        // Registrations of the same classes from several processes are not
        // coordinated with each other; only the keys of others must survive them.
        if (k % 8 == 0) DllRegisterServer();
        if (k % 8 == 4) DllUnregisterServer();
    }
    std::fflush(nullptr);
    _exit(refused > 255 ? 255 : refused);
}

TEST_F(RegistryFaults, ConcurrentWritersLoseNoKeysOfEachOtherOrOfOthers)
{
    WriteUnrelated();
    constexpr int kWriters = 6;
    constexpr int kKeys = 16;
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) WriteOwnKeys(writer, kKeys);
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "writes refused";
    }

    RegistryDocument document;
    ASSERT_TRUE(RegistryDocument::Parse(sandbox.Contents(), &document));
    for (int writer = 0; writer < kWriters; ++writer)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(ReadString("Writer" + std::to_string(writer) + "\\Key" + std::to_string(k), "Data"),
                      std::to_string(writer) + "-" + std::to_string(k));
    ExpectUnrelatedIntact();
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(ReadString(kLastClassKey, nullptr), "Dynamic image operations");
}

}  // namespace
