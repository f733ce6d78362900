// How the printer's head inks the paper: the sheet and its character cells, in points
// (1/72 inch), and the dots that each printed character leaves, pass by pass. The PDF
// printer and the browser page draw the same dots.
#pragma once

#include <cstdint>
#include <vector>

#include "paper/dot_matrix.h"

namespace ondefica {

// A4 paper.
inline constexpr double paper_width_pt = 595.2756;
inline constexpr double paper_height_pt = 841.8898;
// A character cell: a tenth of an inch wide, a sixth of an inch high.
inline constexpr double cell_width_pt = 72.0 / 10;
inline constexpr double cell_height_pt = 72.0 / 6;
// The 80 columns and 66 lines sit in the middle of the sheet.
inline constexpr double first_column_pt = (paper_width_pt - paper_columns * cell_width_pt) / 2;
inline constexpr double first_line_pt = (paper_height_pt - paper_lines * cell_height_pt) / 2;

// The 8x8 glyph spread over the cell like a nine-pin head's matrix: eight dot columns
// across the cell's width, eight dot rows over the nine pins' height.
inline constexpr double dot_pitch_x = cell_width_pt / 8;
inline constexpr double dot_pitch_y = 9.0 / 8;
inline constexpr double glyph_top = (cell_height_pt - 9.0) / 2;

// A dot's radius, and how much of the ribbon's ink one pass of the head leaves (two
// passes print darker). The ink's colour, red, green and blue from 0 to 1.
inline constexpr double dot_radius_pt = 0.46;
inline constexpr double ink_alpha = 0.72;
inline constexpr double ink_rgb[3] = {0.08, 0.08, 0.12};

struct InkDot {
    double x, y;  // points
};

// The dots of one glyph in one pass, relative to its cell's top-left corner.
std::vector<InkDot> glyph_dots(std::uint8_t code, const PrintStyle& style);

// Where the head strikes a character again, relative to the first pass (which is {0, 0}
// and comes first): an emphasized dot half a dot further on, a double-struck line a little
// lower.
std::vector<InkDot> strike_passes(const PrintStyle& style);

// The top-left corner of a printed character's cell on its page.
InkDot cell_corner(const PrintedCharacter& c);

}  // namespace ondefica
