#include "hosts/png/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace ondefica {
namespace {

// Display memory with a pattern in every row, so that interleaving and bit order show.
DisplayMemory patterned() {
    DisplayMemory m{};
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<std::uint8_t>((i * 37u) ^ (i >> 5));
    return m;
}

TEST(PngFiles, ReadBackPixelForPixelInBothModes) {
    TempFolder folder("png");
    for (const int mode : {1, 2}) {
        const RgbImage image = display_image(patterned(), mode);
        const std::string file = folder.file("mode" + std::to_string(mode) + ".png");
        ASSERT_TRUE(write_png(file, image));
        const auto back = read_png(file);
        ASSERT_TRUE(back) << "mode " << mode;
        EXPECT_EQ(back->width, mode == 1 ? 320 : 640);
        EXPECT_EQ(back->height, 200);
        EXPECT_EQ(back->pixels, image.pixels) << "mode " << mode;
    }
}

TEST(PngFiles, AScreenOfFewShapesIsSmall) {
    TempFolder folder("png");
    DisplayMemory m{};
    for (std::size_t row = 0; row < 200; row += 10)
        for (std::size_t x = 0; x < 80; ++x)
            m[display_row_offset(static_cast<int>(row)) + x] = 0xFF;
    const std::string file = folder.file("lines.png");
    ASSERT_TRUE(write_png(file, display_image(m, 2)));
    EXPECT_LT(std::filesystem::file_size(file), 8000u);  // stored uncompressed: 384 KB
}

TEST(PngFiles, FailuresAreReportedNotHidden) {
    TempFolder folder("png");
    const RgbImage image = display_image(DisplayMemory{}, 1);
    EXPECT_FALSE(write_png(folder.file("no/such/folder.png"), image));
    EXPECT_FALSE(write_png(folder.file("empty.png"), RgbImage{}));
    ASSERT_TRUE(folder.write("text.png", "not a picture"));
    EXPECT_FALSE(read_png(folder.file("text.png")));
    EXPECT_FALSE(read_png(folder.file("missing.png")));
}

}  // namespace
}  // namespace ondefica
