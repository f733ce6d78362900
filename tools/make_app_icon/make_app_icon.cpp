// make_app_icon <icons folder> <size> <output.png>: the desktop icon of the program, a
// square of `size` pixels: the place-search icon of the main menu (a magnifying glass
// over a globe) on black inside the menu's cyan icon frame, each picture pixel enlarged
// to a square as large as fits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/png/png_writer.h"
#include "icon_source.h"

namespace {

using namespace ondefica;

constexpr int option = 5;  // place search

RgbImage app_icon(const IconSource& icon, int size) {
    // One picture pixel a block of `scale` pixels, the frame as thick as one of them.
    const int scale = std::max(1, size / (std::max(icon.width, icon.height) + 4));
    const int framed_w = (icon.width + 2) * scale;
    const int framed_h = (icon.height + 2) * scale;
    const int left = (size - framed_w) / 2;
    const int top = (size - framed_h) / 2;
    RgbImage image;
    image.width = size;
    image.height = size;
    image.pixels.assign(static_cast<std::size_t>(size) * size, mode1_palette[0]);
    for (int y = 0; y < framed_h; ++y)
        for (int x = 0; x < framed_w; ++x) {
            const int px = x / scale - 1, py = y / scale - 1;
            std::uint8_t colour = 1;  // the frame
            if (px >= 0 && py >= 0 && px < icon.width && py < icon.height)
                colour = icon.pixels[static_cast<std::size_t>(py) * icon.width + px];
            image.pixels[static_cast<std::size_t>(top + y) * size + left + x] =
                mode1_palette[colour];
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_app_icon <icons folder> <size> <output.png>\n");
        return 2;
    }
    const std::string file = std::string(argv[1]) + "/" + icon_file_name(option);
    const int size = std::atoi(argv[2]);
    std::ifstream in(file, std::ios::binary);
    if (!in || size < 16 || size > 1024) {
        std::fprintf(stderr, "make_app_icon: cannot read %s or bad size %s\n", file.c_str(),
                     argv[2]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const IconRect& rect = icon_rects[option - 1];
    const IconSource icon = parse_icon(text.str(), rect.width(), rect.height());
    if (!icon.ok()) {
        std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), icon.error_line, icon.reason.c_str());
        return 1;
    }
    if (!write_png(argv[3], app_icon(icon, size))) {
        std::fprintf(stderr, "make_app_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
