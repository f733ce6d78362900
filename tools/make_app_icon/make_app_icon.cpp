// make_app_icon <icons folder> <size> <output.png|output.svg>: the desktop icon of the
// program, a square of `size` pixels: the place-search icon of the main menu (a magnifying
// glass over a globe) on black inside the menu's cyan icon frame, each picture pixel
// enlarged to a square as large as fits. Sizes smaller than the framed picture are the
// average of a larger drawing; the SVG is the picture's pixels as squares, to any size.
#include <algorithm>
#include <array>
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

// The framed picture, as large as fits, then averaged down in blocks of `factor` pixels when
// it does not fit at one pixel a picture pixel.
RgbImage scaled_icon(const IconSource& icon, int size) {
    const int needed = std::max(icon.width, icon.height) + 4;
    if (size >= needed) return app_icon(icon, size);
    const int factor = (needed + size - 1) / size;
    const RgbImage big = app_icon(icon, size * factor);
    RgbImage image;
    image.width = size;
    image.height = size;
    image.pixels.resize(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::array<unsigned, 3> sum{};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const std::uint32_t p =
                        big.pixels[static_cast<std::size_t>(y * factor + dy) * big.width +
                                   x * factor + dx];
                    for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 0xFF;
                }
            const unsigned n = static_cast<unsigned>(factor * factor);
            std::uint32_t out = 0;
            for (int c = 0; c < 3; ++c) out |= ((sum[c] + n / 2) / n) << (16 - 8 * c);
            image.pixels[static_cast<std::size_t>(y) * size + x] = out;
        }
    return image;
}

// The icon at one unit a picture pixel as an SVG of squares (runs of a colour merged along
// each row), which scales to any size with sharp edges.
std::string svg_icon(const IconSource& icon, int size) {
    const RgbImage image = app_icon(icon, std::max(icon.width, icon.height) + 4);
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
                  size, size, image.width, image.height);
    out += line;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width;) {
            const std::uint32_t colour =
                image.pixels[static_cast<std::size_t>(y) * image.width + x];
            int end = x + 1;
            while (end < image.width &&
                   image.pixels[static_cast<std::size_t>(y) * image.width + end] == colour)
                ++end;
            std::snprintf(line, sizeof line,
                          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06x\"/>\n", x,
                          y, end - x, static_cast<unsigned>(colour & 0xFFFFFF));
            out += line;
            x = end;
        }
    out += "</svg>\n";
    return out;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: make_app_icon <icons folder> <size> <output.png|output.svg>\n");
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
    const std::string output = argv[3];
    bool written;
    if (ends_with(output, ".svg")) {
        std::ofstream out(output, std::ios::binary);
        out << svg_icon(icon, size);
        written = static_cast<bool>(out.flush());
    } else {
        written = write_png(output, scaled_icon(icon, size));
    }
    if (!written) {
        std::fprintf(stderr, "make_app_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
