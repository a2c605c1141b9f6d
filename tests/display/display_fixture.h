// Shared pieces of the zyp-display tests: a scratch folder, running the
// program, decoding its PNG, writing test images, and the library's own
// results for the same calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ZYPDynamicOperations.h"

namespace display_test {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs zyp-display with these arguments; extraEnvironment entries are
// "NAME=value" and replace any inherited value of that name.
RunResult RunDisplay(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& extraEnvironment = {});
// Runs any program (a full path) the same way.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& extraEnvironment = {});

struct Png {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int channels = 0;
    std::vector<unsigned char> data;  // top row first, interleaved
};
bool ReadPng(const std::string& path, Png* png);

// An image as the tests write it: rows top row first.
struct TestImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int channels = 1;
    int bytesPerSample = 1;
    std::vector<unsigned char> samples;  // 16-bit samples little-endian
};

void WriteBytes(const std::string& path, const std::string& header, const std::vector<unsigned char>& payload);

// The library's layout: rows bottom row first; planar when asked.
std::vector<unsigned char> BottomUp(const TestImage& image, bool planar = false);

// A library picture placed on the display: bytes bottom row first.
struct Picture {
    std::vector<unsigned char> bytes;
    RECT rect{};
    int channels = 1;
    bool planar = false;
    std::int32_t Width() const { return rect.right - rect.left; }
    std::int32_t Height() const { return rect.bottom - rect.top; }
};

// One component object of the class, obtained from the library's entry point.
class Library {
public:
    explicit Library(const CLSID& clsid);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    ZYP_image::IZoom* zoom = nullptr;
    ZYP_image::IBicubicZoom* bicubic = nullptr;
    ZYP_image::IRotate* rotate = nullptr;
    ZYP_image::IWindowLevel* windowLevel = nullptr;
    ZYP_image::IMagnifier* magnifier = nullptr;
    ZYP_image::IFlipVertical* flipVertical = nullptr;
    ZYP_image::IFlipHorizontal* flipHorizontal = nullptr;

private:
    IUnknown* object = nullptr;
};

// The zoom into a display rectangle of rectWidth x rectHeight centred on the
// display origin.
template <class Zoom>
Picture ZoomInto(Zoom* zoom, const std::vector<unsigned char>& source, std::int32_t width, std::int32_t height,
                 std::int32_t rectWidth, std::int32_t rectHeight, double factor, int channels, bool planar)
{
    Picture picture;
    picture.channels = channels;
    picture.planar = planar;
    const std::int32_t left = -(rectWidth / 2);
    const std::int32_t top = -(rectHeight / 2);
    zoom->Initialize(left, top, left + rectWidth, top + rectHeight, height, width);
    EXPECT_TRUE(zoom->GetZoomRect(factor, &picture.rect));
    const std::int32_t size = zoom->GetBufferSize(factor);
    EXPECT_GT(size, 0);
    picture.bytes.assign(static_cast<std::size_t>(std::max(size, 0)), 0);
    EXPECT_EQ(zoom->Zoom(source.data(), picture.bytes.data(), factor), size);
    return picture;
}

Picture Rotate(ZYP_image::IRotate* rotate, const Picture& picture, double angle);

// The display: width x height, its centre the display origin.
Png Canvas(const Picture& picture, std::int32_t width, std::int32_t height, int channels);
// Draws picture over what the display already shows.
void DrawOnto(Png& canvas, const Picture& picture);

std::filesystem::path ScratchFolder();

// With ZYP_DISPLAY_KEEP_DICOM naming a folder, the DICOM files the tests write
// and the runs of zyp-display on them are kept there, for
// tools/run_wine_tests.sh to make the same runs on the Windows builds:
// RunDisplay keeps its runs, this the DICOM files of a scratch folder.
void KeepDicomFiles(const std::filesystem::path& folder);

// A test with a scratch folder of its own, removed after it.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override { folder = ScratchFolder(); }
    void TearDown() override
    {
        KeepDicomFiles(folder);
        std::filesystem::remove_all(folder);
    }
    std::string File(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

}  // namespace display_test
