// How the printer's head inks the paper: the sheet and its character cells, in points
// (1/72 inch), and the dots that each printed character leaves, pass by pass. The PDF
// printer and the browser page draw the same dots.
#pragma once

#include <cstdint>
#include <utility>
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

// The text layer's font: a monospaced one, whose capital letters stand this share of its
// size; stretched so that each character covers its cell.
inline constexpr const char* text_font_family = "DejaVu Sans Mono";
inline constexpr double text_cap_height = 0.73;

// A run of printed text on one line, in one width, for a text layer under the dots: each
// character with its column (the blanks inside a run are spaces of the text).
struct TextRun {
    int page = 0;
    int line = 0;
    bool wide = false;
    std::vector<std::pair<int, std::uint8_t>> cells;  // column, code

    // The run's left edge, and the width its characters cover, in points.
    double left_pt() const;
    double width_pt() const;
    // The baseline of the run's text: seven of the eight dot rows above it.
    double baseline_pt() const;
    // The height of the text's glyph box, that of the dots (wide text twice as tall, so
    // that text tools judge its gaps as they judge its letters).
    double size_pt() const;
};

// The printed text of every page, line by line: the last character struck in a cell counts,
// a gap of more than eight blank cells or a change of width ends a run.
std::vector<TextRun> text_runs(const std::vector<PrintedCharacter>& printed);

}  // namespace ondefica
