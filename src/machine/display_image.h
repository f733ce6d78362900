// The display as a monitor shows it: display memory turned into the colours of its mode.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/picture.h"

namespace ondefica {

// An image of 0xRRGGBB pixels, rows top to bottom.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The colours of mode 1 (palette 1: black, cyan, magenta, white) and of mode 2.
inline constexpr std::uint32_t mode1_palette[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
inline constexpr std::uint32_t mode2_palette[2] = {0x000000, 0xFFFFFF};

// The display memory as the screen of a mode shows it, one image pixel a mode pixel.
RgbImage display_image(const DisplayMemory& memory, int mode);

// One row of it (0 .. 199) into `out`: 320 pixels in mode 1, 640 in mode 2.
void display_row(const DisplayMemory& memory, int mode, int y, std::uint32_t* out);

// Where two states of the display memory differ: the band of rows [first_row, end_row)
// (empty when they are alike) and the byte columns that differ in those rows.
struct DisplayChange {
    int first_row = 200;
    int end_row = 0;
    std::array<bool, display_row_bytes> columns{};
    bool any() const { return first_row < end_row; }
};
DisplayChange display_change(const DisplayMemory& before, const DisplayMemory& now);

// Rows first_row .. end_row - 1 of it into `out`, which holds the whole picture (made
// that size when it is not); the other rows are left as they are.
void display_rows(const DisplayMemory& memory, int mode, int first_row, int end_row,
                  std::vector<std::uint32_t>& out);

}  // namespace ondefica
