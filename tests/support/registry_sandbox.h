// A private registry for one test: ZYP_REGISTRY_FILE points into a fresh
// temporary folder for the sandbox's lifetime, and the folder goes with it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "Server/module_state.h"

namespace zyp_test {

// Sets (or with nullopt unsets) an environment variable and puts it back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name(name)
    {
        if (const char* old = std::getenv(name)) previous = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

inline std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

class RegistrySandbox {
public:
    RegistrySandbox()
    {
        std::string pattern = (std::filesystem::path(testing::TempDir()) / "zyp-registry-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
        folder = pattern;
        file = folder / "registry.reg";
        pointAt.emplace("ZYP_REGISTRY_FILE", file.string());
    }
    ~RegistrySandbox()
    {
        pointAt.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // Points the registry somewhere else inside the sandbox folder.
    void Redirect(const std::filesystem::path& to)
    {
        file = to;
        pointAt.reset();
        pointAt.emplace("ZYP_REGISTRY_FILE", file.string());
    }

    const std::filesystem::path& Folder() const { return folder; }
    const std::filesystem::path& File() const { return file; }
    bool FileExists() const { return std::filesystem::exists(file); }
    std::string Contents() const { return ReadWholeFile(file); }
    void SetContents(const std::string& text) const { WriteWholeFile(file, text); }

private:
    std::filesystem::path folder;
    std::filesystem::path file;
    std::optional<ScopedEnvironment> pointAt;
};

// Registration runs as if loaded from some library: for the holder's lifetime
// the module handle is that of a shared object the test program has loaded
// anyway, and the previous handle comes back afterwards.
class BorrowedModuleHandle {
public:
    BorrowedModuleHandle() : library(dlopen("libm.so.6", RTLD_NOW)), saved(ZYP_image::moduleHandle)
    {
        if (library != nullptr) ZYP_image::moduleHandle = static_cast<HMODULE>(library);
    }
    ~BorrowedModuleHandle()
    {
        ZYP_image::moduleHandle = saved;
        if (library != nullptr) dlclose(library);
    }
    BorrowedModuleHandle(const BorrowedModuleHandle&) = delete;
    BorrowedModuleHandle& operator=(const BorrowedModuleHandle&) = delete;

    // Null when the shared object could not be loaded.
    void* Library() const { return library; }

private:
    void* library;
    HMODULE saved;
};

}  // namespace zyp_test
