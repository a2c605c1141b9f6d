// The encoder the Windows build writes its PNG files with, checked here by
// libpng reading them back: every pixel, on sizes that put row, deflate block
// and IDAT chunk boundaries in different places.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>

#include "display_fixture.h"
#include "tool_error.h"
#include "drawing/uncompressed_png.h"

namespace display_test {
namespace {

struct EncodeCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    int channels;
};

std::ostream& operator<<(std::ostream& out, const EncodeCase& c) { return out << c.name; }

const EncodeCase kEncodeCases[] = {
    {"OnePixel", 1, 1, 1},
    {"SmallRgb", 3, 2, 3},
    // Filter bytes and rows fill exactly one stored block (255 x 257 = 65535).
    {"ExactlyOneBlock", 254, 257, 1},
    // One byte more: the second block holds only the last row's last byte.
    {"OneByteIntoSecondBlock", 255, 257, 1},
    // Rows that straddle block boundaries.
    {"RowsAcrossBlocks", 1001, 70, 3},
    // More than one IDAT chunk.
    {"SeveralIdatChunks", 700, 520, 3},
};

class UncompressedPng : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(UncompressedPng, LibpngReadsBackEveryPixel)
{
    const EncodeCase& c = GetParam();
    zyp_display::Raster raster(c.width, c.height, c.channels);
    std::mt19937 random(static_cast<unsigned>(c.width * 131 + c.height));
    for (unsigned char& byte : raster.data) {
        byte = static_cast<unsigned char>(random());
    }
    const std::vector<unsigned char> encoded = zyp_display::EncodeUncompressedPng(raster);

    const std::filesystem::path folder = ScratchFolder();
    const std::string path = (folder / "encoded.png").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    }
    Png png;
    const bool read = ReadPng(path, &png);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.channels, c.channels);
    EXPECT_TRUE(png.data == raster.data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UncompressedPng, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UncompressedPngRefuses, ImagesPngCannotHold)
{
    zyp_display::Raster empty(0, 5, 1);
    zyp_display::Raster twoChannels(2, 2, 2);
    zyp_display::Raster shortBuffer(4, 4, 3);
    shortBuffer.data.pop_back();
    for (const zyp_display::Raster* raster : {&empty, &twoChannels, &shortBuffer}) {
        try {
            zyp_display::EncodeUncompressedPng(*raster);
            ADD_FAILURE() << "encoded a " << raster->width << "x" << raster->height << "x" << raster->channels
                          << " raster";
        } catch (const zyp_display::ToolError& error) {
            EXPECT_EQ(error.code(), zyp_display::ExitCode::OutputFailed);
        }
    }
}

}  // namespace
}  // namespace display_test
