// make_app_icon <icons folder> <size> <output.png|output.svg|output.inc>: the desktop icon
// of the program, a square of `size` pixels, in the main menu's four colours and never a
// colour between them:
//  - sizes drawn pixel by pixel in app_icon.txt (16 to 48) are those drawings as they are;
//  - larger sizes are the place-search icon of the main menu (a magnifying glass over a
//    globe), cut to its picture and framed in cyan as the menu frames it, enlarged by the
//    largest whole factor that fits and centred on a transparent square;
//  - the SVG is the 24-pixel drawing as squares, so that it stays sharp, with every line,
//    at 24 pixels and at any whole multiple of them;
//  - the .inc file is the icon's pixels as the window sets it (hosts/window/window_icon.cpp).
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "icon_source.h"
#include "machine/display_image.h"

namespace {

using namespace ondefica;

constexpr int option = 5;  // place search
constexpr int svg_drawing = 24;
constexpr std::uint8_t transparent = 4;

// A square picture: the four menu colours (0..3) and `transparent`.
struct Icon {
    int size = 0;
    std::vector<std::uint8_t> pixels;
};

std::string read_file(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ok = static_cast<bool>(in);
    return text.str();
}

// The drawings of app_icon.txt by size; on a fault, `error` says where.
std::map<int, Icon> read_drawings(const std::string& path, std::string& error) {
    bool ok = false;
    const std::string text = read_file(path, ok);
    std::map<int, Icon> drawings;
    if (!ok) {
        error = path + ": cannot be read";
        return drawings;
    }
    // Each drawing's lines, with the line number its `size` line has.
    struct Section {
        int size, first_line;
        std::string text;
    };
    std::vector<Section> sections;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("size ", 0) == 0) {
            const int size = std::atoi(line.c_str() + 5);
            const bool repeated = std::any_of(sections.begin(), sections.end(),
                                              [&](const Section& s) { return s.size == size; });
            if (size < 16 || size > 48 || repeated) {
                error = path + ":" + std::to_string(number) + ": bad or repeated size";
                return {};
            }
            sections.push_back({size, number, {}});
        } else if (!line.empty() && line.front() != '#') {
            if (sections.empty()) {
                error =
                    path + ":" + std::to_string(number) + ": a row before the first `size` line";
                return {};
            }
            sections.back().text += line + "\n";
        }
    }
    for (const Section& s : sections) {
        const IconSource source = parse_icon(s.text, s.size, s.size);
        if (!source.ok()) {
            error = path + ": drawing of size " + std::to_string(s.size) + ", row " +
                    std::to_string(source.error_line) + ": " + source.reason;
            return {};
        }
        // A drawing is a whole square: no row left short, none missing.
        std::istringstream check(s.text);
        std::string row;
        int rows = 0;
        bool square = true;
        while (std::getline(check, row)) {
            ++rows;
            square = square && static_cast<int>(row.size()) == s.size;
        }
        if (!square || rows != s.size) {
            error = path + ":" + std::to_string(s.first_line) + ": the drawing of size " +
                    std::to_string(s.size) + " must have " + std::to_string(s.size) + " rows of " +
                    std::to_string(s.size) + " pixels";
            return {};
        }
        drawings[s.size] = Icon{s.size, source.pixels};
    }
    return drawings;
}

// The menu's art cut to its picture (what is not black), with a black pixel around it,
// made square, framed in cyan, enlarged by the largest whole factor that fits `size` and
// centred on a transparent square; empty when even one picture pixel a pixel does not fit.
Icon enlarged_art(const IconSource& art, int size) {
    int left = art.width, right = -1, top = art.height, bottom = -1;
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
            if (art.pixels[static_cast<std::size_t>(y) * art.width + x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const int width = right - left + 1, height = bottom - top + 1;
    const int field = std::max(width, height) + 2;  // black around the picture
    const int framed = field + 2;
    const int scale = size / framed;
    if (scale < 1) return {};
    // The picture's first pixel inside the framed square, before enlarging.
    const int into_x = 1 + (field - width) / 2, into_y = 1 + (field - height) / 2;
    const int margin = (size - framed * scale) / 2;
    Icon icon{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size, transparent)};
    for (int y = 0; y < framed * scale; ++y)
        for (int x = 0; x < framed * scale; ++x) {
            const int fx = x / scale, fy = y / scale;
            std::uint8_t colour = 0;
            if (fx == 0 || fy == 0 || fx == framed - 1 || fy == framed - 1) {
                colour = 1;  // the frame
            } else {
                const int ax = fx - into_x + left, ay = fy - into_y + top;
                if (ax >= left && ax <= right && ay >= top && ay <= bottom)
                    colour = art.pixels[static_cast<std::size_t>(ay) * art.width + ax];
            }
            icon.pixels[static_cast<std::size_t>(margin + y) * size + margin + x] = colour;
        }
    return icon;
}

std::uint32_t rgb(std::uint8_t colour) {
    return mode1_palette[colour] & 0xFFFFFF;
}

// An indexed PNG: the four colours and a fully transparent fifth, so that no pixel can be
// a blend of two. No time or text chunks, so that the same icon makes the same file.
bool write_indexed_png(const std::string& path, const Icon& icon) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(icon.size),
                     static_cast<png_uint_32>(icon.size), 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color palette[5];
        for (std::uint8_t c = 0; c < 5; ++c) {
            const std::uint32_t p = c < 4 ? rgb(c) : 0;
            palette[c] = {static_cast<png_byte>(p >> 16), static_cast<png_byte>(p >> 8),
                          static_cast<png_byte>(p)};
        }
        png_set_PLTE(png, info, palette, 5);
        png_byte alpha[5] = {255, 255, 255, 255, 0};
        png_set_tRNS(png, info, alpha, 5, nullptr);
        png_write_info(png, info);
        for (int y = 0; y < icon.size; ++y)
            png_write_row(png, icon.pixels.data() + static_cast<std::size_t>(y) * icon.size);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

// The drawing as an SVG of unit squares (runs of a colour merged along each row).
std::string svg_icon(const Icon& icon) {
    std::string out;
    char line[200];
    std::snprintf(line, sizeof line,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
                  icon.size, icon.size, icon.size, icon.size);
    out += line;
    for (int y = 0; y < icon.size; ++y)
        for (int x = 0; x < icon.size;) {
            const std::uint8_t colour = icon.pixels[static_cast<std::size_t>(y) * icon.size + x];
            int end = x + 1;
            while (end < icon.size &&
                   icon.pixels[static_cast<std::size_t>(y) * icon.size + end] == colour)
                ++end;
            if (colour != transparent) {
                std::snprintf(
                    line, sizeof line,
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06x\"/>\n", x, y,
                    end - x, static_cast<unsigned>(rgb(colour)));
                out += line;
            }
            x = end;
        }
    out += "</svg>\n";
    return out;
}

// The icon's pixels as the words of a C++ array (hosts/window/window_icon.cpp includes
// them).
std::string inc_icon(const Icon& icon) {
    std::string out =
        "// The window's icon, made by make_app_icon from content/icons/app_icon.txt at build\n"
        "// time: edit the drawing, not this file. 0xAARRGGBB, row after row.\n";
    char word[16];
    for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
        const std::uint8_t c = icon.pixels[i];
        std::snprintf(word, sizeof word, "0x%08xu,", c == transparent ? 0u : 0xFF000000u | rgb(c));
        out += (i % 8 == 0 ? "" : " ") + std::string(word) + (i % 8 == 7 ? "\n" : "");
    }
    return out;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(
            stderr,
            "usage: make_app_icon <icons folder> <size> <output.png|output.svg|output.inc>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string output = argv[3];
    const bool svg = ends_with(output, ".svg");
    const int size = std::atoi(argv[2]);
    if (svg && size != svg_drawing) {
        std::fprintf(stderr, "make_app_icon: the SVG is the %d-pixel drawing; ask for size %d\n",
                     svg_drawing, svg_drawing);
        return 2;
    }
    std::string error;
    const std::map<int, Icon> drawings = read_drawings(folder + "/app_icon.txt", error);
    if (!error.empty()) {
        std::fprintf(stderr, "make_app_icon: %s\n", error.c_str());
        return 1;
    }
    Icon icon;
    if (auto drawn = drawings.find(size); drawn != drawings.end()) {
        icon = drawn->second;
    } else {
        const std::string file = folder + "/" + icon_file_name(option);
        bool ok = false;
        const std::string text = read_file(file, ok);
        const IconRect& rect = icon_rects[option - 1];
        const IconSource art = parse_icon(text, rect.width(), rect.height());
        if (!ok || !art.ok()) {
            std::fprintf(stderr, "make_app_icon: %s:%d: %s\n", file.c_str(), art.error_line,
                         ok ? art.reason.c_str() : "cannot be read");
            return 1;
        }
        if (size <= 48 || size > 1024 || (icon = enlarged_art(art, size)).size == 0) {
            std::fprintf(stderr,
                         "make_app_icon: no drawing of size %s in app_icon.txt, and the menu's "
                         "art needs more than 48 pixels (up to 1024)\n",
                         argv[2]);
            return 1;
        }
    }
    bool written;
    if (svg || ends_with(output, ".inc")) {
        std::ofstream out(output, std::ios::binary);
        out << (svg ? svg_icon(icon) : inc_icon(icon));
        written = static_cast<bool>(out.flush());
    } else {
        written = write_indexed_png(output, icon);
    }
    if (!written) {
        std::fprintf(stderr, "make_app_icon: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
