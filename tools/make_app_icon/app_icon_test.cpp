// The desktop icons as built: every size decoded and held to the art it comes from.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "icon_source.h"
#include "machine/display_image.h"
#include "support/temp_folder.h"

namespace ondefica {
namespace {

// Holds the built icons under test: one folder per size, such as 24x24, and scalable for the SVG.
const std::string icons_dir = ONDEFICA_APP_ICON_DIR;
const std::string sources_dir = std::string(ONDEFICA_SOURCE_DIR) + "/content/icons";

// A decoded icon: 0xAARRGGBB pixels.
struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Uses libpng's simplified reader in two steps: the header gives the dimensions, then the pixels
// are converted to the format set in between. A file that fails either step gives nullopt, which
// the tests assert against before using the icon.
std::optional<Rgba> decode(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_BGRA;  // one little-endian 0xAARRGGBB word a pixel
    Rgba out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE counts bytes, four to a pixel: a 24 by 24 icon has 2304 bytes and so 576
    // words.
    out.pixels.resize(PNG_IMAGE_SIZE(image) / 4);
    // A row stride of 0 means rows packed without gaps, as Rgba::at expects.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
    return out;
}

// An unreadable file gives empty text, so drawing() then returns no rows and the row count
// assertion stops the test.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Colour 0..3 of an opaque menu colour, 4 for a fully transparent pixel, -1 for anything
// else (a blend).
int colour_of(std::uint32_t pixel) {
    // Alpha is tested first, so whatever colour lies under a fully transparent pixel does not
    // matter.
    if ((pixel >> 24) == 0) return 4;
    if ((pixel >> 24) != 0xFF) return -1;
    for (int c = 0; c < 4; ++c)
        if ((pixel & 0xFFFFFF) == mode1_palette[c]) return c;
    return -1;
}

// The drawing of one size in app_icon.txt, as colour rows.
std::vector<std::string> drawing(int size) {
    std::istringstream lines(read_text(sources_dir + "/app_icon.txt"));
    std::vector<std::string> rows;
    std::string line;
    bool in = false;
    while (std::getline(lines, line)) {
        // A size line opens or closes the wanted section: for size 24, "size 24" sets the flag and
        // the next size line clears it. The line itself is never a row.
        if (line.rfind("size ", 0) == 0) {
            in = std::atoi(line.c_str() + 5) == size;
            continue;
        }
        if (in && !line.empty() && line[0] != '#') rows.push_back(line);
    }
    return rows;
}

// Checks that no pixel is a blend and that the opaque part's box fills at least 80 % of
// the square; returns the box (left, top, right, bottom).
std::array<int, 4> check_colours_and_fill(const Rgba& icon, int size) {
    int left = size, top = size, right = -1, bottom = -1, blended = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int c = colour_of(icon.at(x, y));
            if (c < 0) ++blended;
            // Only opaque menu colours widen the box; transparent pixels and blends stay out of
            // it.
            if (c >= 0 && c < 4) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_EQ(blended, 0) << size << " px: pixels that are no menu colour";
    const double fill = static_cast<double>(right - left + 1) * (bottom - top + 1) / (size * size);
    // Sizes under 32 are not held to the fill. At 48 pixels a box of 43 by 43 passes (1849 of
    // 2304, 0.803) and one of 42 by 43 does not (0.784).
    if (size >= 32) {
        EXPECT_GE(fill, 0.8) << size << " px: the art fills too little of the square";
    }
    return {left, top, right, bottom};
}

TEST(AppIcon, SmallSizesAreTheirOwnDrawingsPixelForPixel) {
    for (const int size : {16, 22, 24, 32, 48}) {
        const auto icon = decode(icons_dir + "/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/ondefica.png");
        ASSERT_TRUE(icon) << size << " px does not decode";
        // Both dimensions must hold before any pixel is looked at, because Rgba::at does not check
        // its range.
        ASSERT_EQ(icon->width, size);
        ASSERT_EQ(icon->height, size);
        check_colours_and_fill(*icon, size);
        const std::vector<std::string> rows = drawing(size);
        ASSERT_EQ(static_cast<int>(rows.size()), size) << "the drawing of " << size << " px";
        int differ = 0;
        // A character's position in ".cmw" is its colour number: '.' is 0, 'c' 1, 'm' 2 and 'w' 3.
        // A transparent pixel is 4 and matches none of them, so these drawings must come out
        // opaque throughout.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                differ += colour_of(icon->at(x, y)) !=
                          static_cast<int>(std::string(".cmw").find(rows[y][x]));
        EXPECT_EQ(differ, 0) << size << " px: pixels unlike the drawing";
    }
}

TEST(AppIcon, LargeSizesAreTheMenuArtByAWholeFactor) {
    // The table counts from 0, so entry 4 belongs to icon5.txt.
    const IconRect& rect = icon_rects[4];
    const IconSource art =
        parse_icon(read_text(sources_dir + "/icon5.txt"), rect.width(), rect.height());
    ASSERT_TRUE(art.ok());
    // The art's own box: what is not black.
    int al = art.width, at = art.height, ar = -1, ab = -1;
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
            if (art.pixels[static_cast<std::size_t>(y) * art.width + x] != 0) {
                al = std::min(al, x), ar = std::max(ar, x), at = std::min(at, y),
                ab = std::max(ab, y);
            }
    for (const int size : {64, 128, 256}) {
        const auto icon = decode(icons_dir + "/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/ondefica.png");
        ASSERT_TRUE(icon) << size << " px does not decode";
        ASSERT_EQ(icon->width, size);
        const auto [left, top, right, bottom] = check_colours_and_fill(*icon, size);
        // A cyan frame one enlarged pixel thick around black, and inside the art's own
        // pixels, each a square of `scale` pixels.
        const int side = right - left + 1;
        ASSERT_EQ(bottom - top + 1, side) << size << " px: the framed art is not square";
        // The longer side of the art plus one black and one cyan pixel at each end. Art 50 wide
        // and 56 high gives 60, which makes squares of 60, 120 and 240 pixels for the three sizes.
        const int framed = std::max(ar - al, ab - at) + 1 + 4;
        ASSERT_EQ(side % framed, 0) << size << " px: not a whole factor of the art";
        const int scale = side / framed;
        // The remainder is already known to be 0, so scale is exact; it must equal the most whole
        // times the framed art goes into the icon.
        EXPECT_EQ(scale, size / framed) << size << " px: a larger whole factor fits";
        int unlike = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Whole division takes every pixel of a scale by scale block back to the same
                // framed pixel, so one wrong pixel within a block is counted.
                const int fx = x / scale, fy = y / scale;
                // Black stands wherever neither the frame nor the art's box reaches.
                int want = 0;
                if (fx == 0 || fy == 0 || fx == framed - 1 || fy == framed - 1) {
                    want = 1;
                } else {
                    // The field is the square inside the frame; the shorter side of the art is
                    // centred in it. With art 50 by 56 the field is 58, the column offset 4 and
                    // the row offset 1, so framed pixel (5, 2) is the box's first pixel (al, at).
                    const int field = framed - 2;
                    const int ax = fx - 1 - (field - (ar - al + 1)) / 2 + al;
                    const int ay = fy - 1 - (field - (ab - at + 1)) / 2 + at;
                    if (ax >= al && ax <= ar && ay >= at && ay <= ab)
                        want = art.pixels[static_cast<std::size_t>(ay) * art.width + ax];
                }
                // Counted from the corner of the box that was found, so the transparent margin
                // does not enter the comparison.
                unlike += colour_of(icon->at(left + x, top + y)) != want;
            }
        EXPECT_EQ(unlike, 0) << size << " px: pixels unlike the menu's art";
    }
}

// The SVG through the SVG renderer desktops use: at 24 pixels it is the 24-pixel icon, and
// at 48 the same with each pixel doubled, so that no line is lost or smeared.
TEST(AppIcon, TheSvgKeepsEveryLineAt24And48Pixels) {
    // Without the renderer the test is skipped, not failed.
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    TempFolder folder("app_icon_svg");
    const auto drawn = decode(icons_dir + "/24x24/ondefica.png");
    ASSERT_TRUE(drawn);
    for (const int size : {24, 48}) {
        const std::string out = folder.file("svg" + std::to_string(size) + ".png");
        const std::string command = "rsvg-convert -w " + std::to_string(size) + " -h " +
                                    std::to_string(size) + " " + icons_dir +
                                    "/scalable/ondefica.svg -o " + out;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const auto svg = decode(out);
        ASSERT_TRUE(svg);
        ASSERT_EQ(svg->width, size);
        // The factor is 1 or 2; at 48 pixels, SVG pixel (31, 17) is held against pixel (15, 8) of
        // the 24-pixel icon.
        const int factor = size / 24;
        int unlike = 0;
        // Blends are counted on their own because colour_of gives -1 for each of them, so two
        // different blends would otherwise compare as equal.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                unlike += colour_of(svg->at(x, y)) < 0 ||
                          colour_of(svg->at(x, y)) != colour_of(drawn->at(x / factor, y / factor));
        EXPECT_EQ(unlike, 0) << "the SVG at " << size << " px";
    }
}

}  // namespace
}  // namespace ondefica
