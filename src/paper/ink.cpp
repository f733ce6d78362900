/*
 * Turns printed characters into ink dots and into runs of text. Dots are relative to a cell's
 * corner, so a caller adds the corner and each strike offset to place them. For text, the strikes
 * are first laid on a grid of cells, where a later one replaces an earlier one, and each line is
 * then cut into runs. Dots and runs are measured with the same cell constants, which keeps the
 * text aligned with the ink.
 */
#include "paper/ink.h"

#include <array>

#include "machine/font.h"

namespace ondefica {

namespace {

// A second strike of the line lands a little lower; an emphasized dot is struck again
// half a dot further on (1/120 inch).
constexpr double double_strike_drop = 0.35;
constexpr double emphasis_shift = 0.6;

}  // namespace

std::vector<InkDot> glyph_dots(std::uint8_t code, const PrintStyle& style) {
    const Glyph& g = font_cp860[code];
    // Bit 7 of a row is its leftmost dot. Positions outside the glyph count as blank because the
    // letter-quality fill asks for row 8 and column 8.
    const auto on = [&](int row, int col) {
        return row >= 0 && row < 8 && col >= 0 && col < 8 &&
               ((g[static_cast<std::size_t>(row)] >> (7 - col)) & 1);
    };
    // In double width every column of the glyph is struck twice, one dot step apart.
    const int stretch = style.double_width ? 2 : 1;
    std::vector<InkDot> dots;
    const auto put = [&](double col, double row) {
        dots.push_back({(col + 0.5) * dot_pitch_x, glyph_top + (row + 0.5) * dot_pitch_y});
    };
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            if (!on(row, col)) continue;
            for (int s = 0; s < stretch; ++s) put(col * stretch + s, row);
            // The half step falls after the last strike of a stretched dot: in double width,
            // column 2 is struck at 4 and 5, its fill at 5.5, and column 3 begins at 6.
            if (style.letter_quality) {
                // near letter quality fills between neighbouring dots
                if (on(row, col + 1)) put(col * stretch + stretch - 0.5, row);
                if (on(row + 1, col))
                    for (int s = 0; s < stretch; ++s) put(col * stretch + s, row + 0.5);
            }
        }
    }
    return dots;
}

std::vector<InkDot> strike_passes(const PrintStyle& style) {
    std::vector<InkDot> passes = {{0, 0}};
    if (style.emphasized) passes.push_back({emphasis_shift, 0});
    if (style.double_strike) {
        // The count is taken before the loop appends to the same vector. With both styles on, two
        // passes become four: (0, 0), (0.6, 0), (0, 0.35) and (0.6, 0.35).
        const std::size_t n = passes.size();
        for (std::size_t i = 0; i < n; ++i)
            passes.push_back({passes[i].x, passes[i].y + double_strike_drop});
    }
    return passes;
}

InkDot cell_corner(const PrintedCharacter& c) {
    return {first_column_pt + c.column * cell_width_pt, first_line_pt + c.line * cell_height_pt};
}

double TextRun::left_pt() const {
    return cells.empty() ? first_column_pt : first_column_pt + cells.front().first * cell_width_pt;
}

double TextRun::width_pt() const {
    return static_cast<double>(cells.size()) * cell_width_pt * (wide ? 2 : 1);
}

double TextRun::baseline_pt() const {
    return first_line_pt + line * cell_height_pt + glyph_top + 7 * dot_pitch_y;
}

double TextRun::size_pt() const {
    return 7 * dot_pitch_y / text_cap_height * (wide ? 2 : 1);
}

std::vector<TextRun> text_runs(const std::vector<PrintedCharacter>& printed) {
    struct Cell {
        std::uint8_t code = 0;
        bool wide = false;
    };
    using Line = std::array<Cell, paper_columns>;
    // Every line of every page, as the last strike left its cells.
    std::vector<Line> lines;
    for (const PrintedCharacter& c : printed) {
        if (c.page < 0 || c.line < 0 || c.line >= paper_lines || c.column < 0 ||
            c.column >= paper_columns)
            continue;
        const std::size_t at =
            static_cast<std::size_t>(c.page) * paper_lines + static_cast<std::size_t>(c.line);
        if (lines.size() <= at) lines.resize(at + 1);
        lines[at][static_cast<std::size_t>(c.column)] = {c.code, c.style.double_width};
    }
    std::vector<TextRun> runs;
    // Going through the grid in order gives runs sorted by page, which the PDF printer needs for
    // its single pass over them.
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const int page = static_cast<int>(at / paper_lines);
        const int line = static_cast<int>(at % paper_lines);
        const Line& cells = lines[at];
        int column = 0;
        while (column < paper_columns) {
            if (cells[static_cast<std::size_t>(column)].code == 0) {
                ++column;
                continue;
            }
            TextRun run{page, line, cells[static_cast<std::size_t>(column)].wide, {}};
            const int step = run.wide ? 2 : 1;
            int gap = 0;
            for (int c = column; c < paper_columns; c += step) {
                const Cell& cell = cells[static_cast<std::size_t>(c)];
                if (cell.code == 0) {
                    // The gap is counted in steps of the run's width, so eight wide blanks span 16
                    // columns.
                    if (++gap > 8) break;  // a wide gap ends the run
                    continue;
                }
                if (cell.wide != run.wide) break;
                // Blanks are added only once another character follows, so a run never ends in
                // them. With a gap of 3 before column 5, a narrow run gets spaces at 2, 3 and 4.
                for (int g = gap; g > 0; --g) run.cells.push_back({c - g * step, ' '});
                gap = 0;
                run.cells.push_back({c, cell.code});
                // Moves only past accepted characters, so the cell that ended the run is scanned
                // again as a possible start of the next.
                column = c + step;
            }
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

}  // namespace ondefica
