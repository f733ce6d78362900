// make_icons <icons folder> <output picture> [preview.png]: composes the nine menu icons
// drawn in icon1.txt .. icon9.txt into the icon picture. The optional preview shows each
// icon as the main menu shows it, inside its frame on the panel, four times enlarged.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "hosts/png/png_writer.h"
#include "icon_source.h"

namespace {

using namespace ondefica;

// The part of the menu screen that a preview tile shows: the panel's left end with
// the icon frame.
constexpr int tile_left = 0, tile_top = 78, tile_width = 112, tile_height = 121;
constexpr int scale = 4, gap = 8;

// A sketch of the menu panel around the icon frame: white frame lines, the cyan ring,
// black inside, the cyan icon frame, and the icon placed with XOR at (45,108).
std::array<std::uint8_t, tile_width * tile_height> menu_tile(const DisplayMemory& icons,
                                                             const IconRect& rect) {
    std::array<std::uint8_t, tile_width * tile_height> tile{};
    const auto outline = [](int x, int y, int left, int top, int right, int bottom) {
        return ((x == left || x == right) && y >= top && y <= bottom) ||
               ((y == top || y == bottom) && x >= left && x <= right);
    };
    for (int ty = 0; ty < tile_height; ++ty) {
        for (int tx = 0; tx < tile_width; ++tx) {
            const int x = tile_left + tx, y = tile_top + ty;
            std::uint8_t colour = 0;
            const bool inside_outer = x >= 0 && x <= 319 && y >= 78 && y <= 198;
            const bool inside_inner = x > 8 && x < 311 && y > 86 && y < 190;
            if (inside_outer && !inside_inner) colour = 1;
            if (outline(x, y, 0, 78, 319, 198) || outline(x, y, 8, 86, 311, 190)) colour = 3;
            if (outline(x, y, 43, 106, 98, 170)) colour = 1;
            const int ix = x - 45, iy = y - 108;
            if (ix >= 0 && iy >= 0 && ix < rect.width() && iy < rect.height())
                colour ^= mode1_pixel(icons, rect.left + ix, rect.top + iy);
            tile[static_cast<std::size_t>(ty) * tile_width + tx] = colour;
        }
    }
    return tile;
}

RgbImage preview(const DisplayMemory& icons) {
    RgbImage image;
    image.width = 3 * tile_width * scale + 4 * gap;
    image.height = 3 * tile_height * scale + 4 * gap;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0x404040);
    for (int k = 0; k < icon_count; ++k) {
        const auto tile = menu_tile(icons, icon_rects[k]);
        const int left = gap + (k % 3) * (tile_width * scale + gap);
        const int top = gap + (k / 3) * (tile_height * scale + gap);
        for (int y = 0; y < tile_height * scale; ++y)
            for (int x = 0; x < tile_width * scale; ++x)
                image.pixels[static_cast<std::size_t>(top + y) * image.width + left + x] =
                    mode1_palette[tile[static_cast<std::size_t>(y / scale) * tile_width +
                                       x / scale]];
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: make_icons <icons folder> <output ICONES.PIC> [preview.png]\n";
        return 2;
    }
    const IconPictureBuild build = build_icon_picture(argv[1]);
    if (!build.ok()) {
        std::cerr << build.error << '\n';
        return 1;
    }

    // Written beside the output and renamed over it, so that a failed write leaves no
    // half file behind.
    const std::filesystem::path output = argv[2];
    std::filesystem::path partial = output;
    partial += ".partial";
    std::error_code error;
    if (!write_picture_file(partial.string(), build.memory)) {
        std::filesystem::remove(partial, error);
        std::cerr << output.string() << ": cannot be written\n";
        return 1;
    }
    std::filesystem::rename(partial, output, error);
    if (error) {
        std::filesystem::remove(partial, error);
        std::cerr << output.string() << ": cannot be written\n";
        return 1;
    }

    if (argc == 4 && !write_png(argv[3], preview(build.memory))) {
        std::cerr << argv[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
