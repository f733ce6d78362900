#include "icon_source.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ondefica {
namespace {

TEST(IconSource, FaultsAreRefusedNamingTheirLine) {
    struct Case {
        const char* what;
        std::string text;
        int width, height;
        int line;
        const char* reason_part;
    };
    const Case cases[] = {
        {"row too long", "# icon\n....\n.....\n", 4, 3, 3, "row of 5 pixels"},
        {"too many rows", "cc\n# note\nmm\nww\n", 2, 2, 4, "more than the icon's 2 rows"},
        {"unknown character", "...\n..x\n", 3, 2, 2, "'x' in column 3"},
        {"capital letter", "C\n", 1, 1, 1, "'C' in column 1"},
        {"tab", "c\tc\n", 3, 1, 1, "byte 0x09 in column 2"},
        {"lit right of the frame",
         "#\n" + std::string(54, '.') + "\n" + std::string(53, '.') + "w\n", 58, 2, 3, "column 54"},
    };
    for (const Case& c : cases) {
        const IconSource icon = parse_icon(c.text, c.width, c.height);
        EXPECT_EQ(icon.error_line, c.line) << c.what;
        EXPECT_NE(icon.reason.find(c.reason_part), std::string::npos)
            << c.what << ": " << icon.reason;
        EXPECT_TRUE(icon.pixels.empty()) << c.what;
    }
}

TEST(IconSource, ShortRowsAndMissingRowsAreBlack) {
    const IconSource icon = parse_icon("# two lines of comment\n#\nwc\r\n\n# between\n..m\n", 3, 4);
    ASSERT_TRUE(icon.ok()) << icon.error_line << ": " << icon.reason;
    const std::vector<std::uint8_t> expected = {3, 1, 0,  //
                                                0, 0, 0,  //
                                                0, 0, 2,  //
                                                0, 0, 0};
    EXPECT_EQ(icon.pixels, expected);
}

TEST(IconSource, PixelsLandInTheInterleavedDisplayRows) {
    DisplayMemory memory{};
    set_mode1_pixel(memory, 1, 0, 2);  // even row: first bank, second pixel of byte 0
    set_mode1_pixel(memory, 7, 1, 3);  // odd row: second bank, last pixel of byte 1
    set_mode1_pixel(memory, 4, 2, 1);  // next even row, 80 bytes on
    EXPECT_EQ(memory[0], 0x20);
    EXPECT_EQ(memory[0x2001], 0x03);
    EXPECT_EQ(memory[80 + 1], 0x40);
    EXPECT_EQ(mode1_pixel(memory, 7, 1), 3);
    set_mode1_pixel(memory, 7, 1, 0);  // overwriting clears the old bits
    EXPECT_EQ(memory[0x2001], 0x00);
}

// A scratch folder with the nine sources, removed at the end.
class IconFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int option = 1; option <= icon_count; ++option) write(option, "c\n");
    }
    void write(int option, const std::string& text) {
        std::ofstream(folder_ / icon_file_name(option), std::ios::binary) << text;
    }
    TempFolder temp_{"icons"};
    const std::filesystem::path& folder_ = temp_.path();
};

TEST_F(IconFolder, AFaultNamesTheFileAndLine) {
    write(3, "#\n...\n..q\n");
    const IconPictureBuild build = build_icon_picture(folder_.string());
    EXPECT_NE(build.error.find("icon3.txt:3: unknown character 'q'"), std::string::npos)
        << build.error;
}

TEST_F(IconFolder, AMissingFileIsNamed) {
    std::filesystem::remove(folder_ / icon_file_name(7));
    const IconPictureBuild build = build_icon_picture(folder_.string());
    EXPECT_NE(build.error.find("icon7.txt: cannot be read"), std::string::npos) << build.error;
}

TEST_F(IconFolder, EachIconGoesToItsRectangle) {
    for (int option = 1; option <= icon_count; ++option)
        write(option, std::string(static_cast<std::size_t>(option), 'm') + "\n\nw\n");
    const IconPictureBuild build = build_icon_picture(folder_.string());
    ASSERT_TRUE(build.ok()) << build.error;
    for (int k = 0; k < icon_count; ++k) {
        const IconRect& r = icon_rects[k];
        EXPECT_EQ(mode1_pixel(build.memory, r.left + k, r.top), 2) << "icon " << k + 1;
        EXPECT_EQ(mode1_pixel(build.memory, r.left + k + 1, r.top), 0) << "icon " << k + 1;
        EXPECT_EQ(mode1_pixel(build.memory, r.left, r.top + 1), 0) << "icon " << k + 1;
        EXPECT_EQ(mode1_pixel(build.memory, r.left, r.top + 2), 3) << "icon " << k + 1;
    }
}

// Which icon's rectangle holds a pixel; -1 for none.
int icon_at(int x, int y) {
    for (int k = 0; k < icon_count; ++k) {
        const IconRect& r = icon_rects[k];
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return k;
    }
    return -1;
}

TEST(IconPicture, TheRealIconsFillOnlyWhatTheMenuShows) {
    const IconPictureBuild build =
        build_icon_picture(std::string(ONDEFICA_SOURCE_DIR) + "/content/icons");
    ASSERT_TRUE(build.ok()) << build.error;

    std::array<int, icon_count> lit{};
    std::array<std::array<bool, 4>, icon_count> colours{};
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int colour = mode1_pixel(build.memory, x, y);
            const int k = icon_at(x, y);
            if (k < 0) {
                ASSERT_EQ(colour, 0) << "pixel (" << x << "," << y << ") outside the icons";
                continue;
            }
            if (x - icon_rects[k].left >= icon_visible_columns) {
                ASSERT_EQ(colour, 0) << "icon " << k + 1 << " lit right of the frame at x " << x;
            }
            lit[k] += colour != 0;
            colours[k][colour] = true;
        }
    }
    for (int k = 0; k < icon_count; ++k) {
        const int area = icon_visible_columns * icon_rects[k].height();
        EXPECT_GT(lit[k], area / 5) << "icon " << k + 1 << " is nearly empty";
        EXPECT_TRUE(colours[k][1] && colours[k][2] && colours[k][3])
            << "icon " << k + 1 << " does not use cyan, magenta and white";
    }
}

}  // namespace
}  // namespace ondefica
