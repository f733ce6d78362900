/*
 * Reads text back from screen pixels: each 8x8 cell is packed into a 64-bit key and looked up in a
 * reverse index of the font. The string builders both rely on that one cell lookup and differ in
 * how they encode characters and mark cells that match no glyph.
 */
#include "machine/screen_text.h"

#include <unordered_map>

#include "machine/cp860.h"
#include "machine/font.h"

namespace ondefica {

namespace {

// The first row ends up in the highest bits; cell_character must pack pixels in this same order or
// no lookup matches.
std::uint64_t glyph_bits(const Glyph& g) {
    std::uint64_t bits = 0;
    for (const std::uint8_t row : g) bits = (bits << 8) | row;
    return bits;
}

const std::unordered_map<std::uint64_t, std::uint8_t>& glyph_index() {
    static const auto index = [] {
        std::unordered_map<std::uint64_t, std::uint8_t> m;
        // Later codes never replace earlier ones, so a shape shared by two codes reads as
        // the plainer one (letters before their look-alikes in the upper half).
        for (int pass = 0; pass < 2; ++pass)
            for (int c = 0; c < 256; ++c) {
                const bool plain = c >= 32 && c < 127;
                if ((pass == 0) != plain) continue;
                m.emplace(glyph_bits(font_cp860[static_cast<std::size_t>(c)]),
                          static_cast<std::uint8_t>(c));
            }
        // Assignment, unlike emplace, overwrites, so an empty cell reads as a space whatever code
        // claimed the blank shape.
        m[0] = ' ';
        return m;
    }();
    return index;
}

}  // namespace

std::optional<std::uint8_t> cell_character(const Screen& screen, int row, int column) {
    const int fg = screen.mode() == 1 ? 3 : 1;
    std::uint64_t bits = 0;
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
            // Rows and columns count from 1: row 2, column 3 starts at x = 16, y = 8.
            const int p = screen.pixel((column - 1) * 8 + dx, (row - 1) * 8 + dy);
            if (p != 0 && p != fg) return std::nullopt;
            bits = (bits << 1) | (p == fg ? 1u : 0u);
        }
    }
    const auto& index = glyph_index();
    const auto it = index.find(bits);
    if (it == index.end()) return std::nullopt;
    return it->second;
}

// Returns raw CP860 bytes, one per cell; an unmatched cell looks the same as a real question mark.
std::string cell_text(const Screen& screen, int row, int column, int count) {
    std::string out;
    for (int c = column; c < column + count; ++c) {
        const auto ch = cell_character(screen, row, c);
        out += ch ? static_cast<char>(*ch) : '?';
    }
    return out;
}

std::vector<std::string> screen_text(const Screen& screen) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) {
        std::string row;
        for (int c = 1; c <= screen.columns(); ++c) {
            const auto ch = cell_character(screen, r, c);
            if (!ch)
                row += "\xC2\xB7";
            else
                row += cp860_to_utf8(std::string(1, static_cast<char>(*ch)));
        }
        // Rows are UTF-8, so byte length can exceed the column count.
        rows.push_back(row);
    }
    return rows;
}

}  // namespace ondefica
