#include "paper/ink.h"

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
        const std::size_t n = passes.size();
        for (std::size_t i = 0; i < n; ++i)
            passes.push_back({passes[i].x, passes[i].y + double_strike_drop});
    }
    return passes;
}

InkDot cell_corner(const PrintedCharacter& c) {
    return {first_column_pt + c.column * cell_width_pt, first_line_pt + c.line * cell_height_pt};
}

}  // namespace ondefica
