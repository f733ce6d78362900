// The emulated colour graphics display: its memory, text, pen, lines, fills and blocks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/emulated_time.h"
#include "machine/picture.h"

namespace ondefica {

// How a Block is combined with the screen under it.
enum class Placement { PLACE_OR, PLACE_COPY, PLACE_XOR };
using enum Placement;

// A captured rectangle of screen pixels: width in bits and height, then the rows packed at
// 2 bits (mode 1) or 1 bit (mode 2) a pixel, leftmost pixel in the high bits, each row
// padded to a byte.
struct Block {
    std::uint16_t width_bits = 0;
    std::uint16_t height = 0;
    std::vector<std::uint8_t> rows;

    std::size_t row_bytes() const { return (width_bits + 7u) / 8u; }
    // Bytes the Block takes in a buffer: the 4-byte header and the rows.
    std::size_t stored_size() const { return 4 + rows.size(); }
};

// Passed as `ends_line` to the text services.
inline constexpr bool end_line = true;
inline constexpr bool same_line = false;

// The foreground colour's stand-in.
inline constexpr int foreground = -1;

class Screen {
  public:
    // The meter is charged for every service; the data folder is where pictures are read.
    Screen(TimeMeter& meter, std::string data_folder);

    // Selects mode 1 (320x200, four colours) or 2 (640x200, two colours); blanks the screen
    // and puts the cursor at row 1, column 1.
    void set_screen_mode(int mode);
    // Blanks the screen and homes the cursor.
    void clear_screen();
    int mode() const { return mode_; }
    int width() const { return mode_ == 1 ? 320 : 640; }
    int columns() const { return mode_ == 1 ? 40 : 80; }

    // Text at the cursor; rows and columns from 1. Nothing is written below row 23.
    void locate(int row, int column);
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_ > columns() ? columns() : column_; }
    void print_text(std::string_view text, bool ends_line);
    void print_spaces(int n);
    // A blank or "-", the digits and a trailing blank.
    void print_number(long n, bool ends_line);
    // A blank or "-" and the digits.
    static std::string number_text(long n);

    // A line between two points; style is a 16-bit mask along the line, drawn from its
    // upper end down with bit 15 on the first pixel; 0-bits leave pixels as they were.
    void draw_line(int x1, int y1, int x2, int y2, int colour, std::uint16_t style = 0xFFFF);
    void draw_box(int x1, int y1, int x2, int y2, int colour);
    void fill_box(int x1, int y1, int x2, int y2, int colour);

    // A pixel in the foreground (plot) or colour 0 (erase); the pen moves there and the
    // path colour becomes that colour.
    void plot_point(int x, int y);
    void erase_point(int x, int y);
    // Pen moves from the pen in the path colour: U D L R E F G H n, N (return after the
    // move), B (move without drawing), C n (path colour); ";" and blanks separate.
    // Returns false, having drawn what came before, at a command it cannot read.
    bool draw_path(std::string_view commands);
    int path_colour() const { return path_colour_; }

    // Outline of an ellipse: horizontal radius r, vertical r*5/6 (mode 1) or r*5/12 (mode 2).
    void draw_circle(int x, int y, int r, int colour);
    // Fills the 4-connected region about the point up to the fill colour.
    void flood_fill(int x, int y, int colour);
    // Fills the region up to the foreground with a one-byte tile aligned to display bytes.
    void flood_fill_tile(int x, int y, std::uint8_t tile);

    // Colour number at a point; -1 outside the screen.
    int read_pixel(int x, int y);

    Block capture_block(int x1, int y1, int x2, int y2);
    void place_block(int x, int y, const Block& block, Placement how);

    // The whole screen becomes the picture in the data folder; on a failure the screen is
    // untouched and the reason is returned.
    PictureError load_picture(std::string_view name);

    const DisplayMemory& memory() const { return memory_; }
    DisplayMemory& memory() {
        ++changes_;
        return memory_;
    }
    // Moves with every write that may have changed the display memory (or the mode): a host
    // looks at the memory again only when this has moved since it last looked.
    std::uint64_t changes() const { return changes_; }

    // Pixel access without cost, for hosts, dumps and tests.
    int pixel(int x, int y) const;
    void set_pixel(int x, int y, int colour);

  private:
    int colour_of(int colour) const;
    void put_glyph(std::uint8_t ch);
    void blank();
    void put_line(int x1, int y1, int x2, int y2, int colour, std::uint16_t style);
    void pen_move(int dx, int dy, int n, bool draw, bool return_after);
    void fill_region(int x, int y, int border, int colour, int tile);
    void place_rows(int x, int y, const Block& block, Placement how, int bits);

    TimeMeter& meter_;
    std::string data_folder_;
    DisplayMemory memory_{};
    std::uint64_t changes_ = 0;
    int mode_ = 1;
    int row_ = 1;
    int column_ = 1;
    int pen_x_ = 0;
    int pen_y_ = 0;
    int path_colour_ = 3;
    // The flood fill's rows of bits: pixels not of the border colour, pixels reached.
    std::vector<std::array<std::uint64_t, 10>> fill_open_;
    std::vector<std::array<std::uint64_t, 10>> fill_region_;
    std::vector<std::uint8_t> fill_row_ready_;
    std::vector<std::pair<int, int>> fill_stack_;
};

}  // namespace ondefica
