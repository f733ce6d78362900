#include "machine/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <string_view>

#include "machine/cp860.h"

namespace ondefica {
namespace {

bool blank(const Glyph& glyph) {
    return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

bool lit(const Glyph& glyph, int row, int column) {
    return (glyph[row] >> (7 - column)) & 1;
}

// Rows in which the column with the most lit pixels is lit.
int longest_column(const Glyph& glyph) {
    int best = 0;
    for (int column = 0; column < 8; ++column) {
        int count = 0;
        for (int row = 0; row < 8; ++row) count += lit(glyph, row, column);
        best = std::max(best, count);
    }
    return best;
}

// Row with the most lit pixels (the first of equals).
int widest_row(const Glyph& glyph) {
    int best = 0;
    for (int row = 1; row < 8; ++row)
        if (std::popcount(glyph[row]) > std::popcount(glyph[best])) best = row;
    return best;
}

TEST(Font, EveryShownCodeHasAGlyphAndTheSpacesAreBlank) {
    for (int code = 1; code <= 254; ++code) {
        if (code == 0x20) continue;
        EXPECT_FALSE(blank(font_cp860[code])) << "code " << code;
    }
    for (int code : {0x00, 0x20, 0xFF}) EXPECT_TRUE(blank(font_cp860[code])) << "code " << code;
}

// Covers the letters A-Z and a-z, each accented letter against its base letter, and
// symbols that a font might fold onto one another (double and single box lines,
// triangles and arrows).
TEST(Font, NoTwoShownCodesLookAlike) {
    std::map<Glyph, int> first_code;
    for (int code = 1; code <= 254; ++code) {
        if (code == 0x20) continue;
        const auto [it, fresh] = first_code.emplace(font_cp860[code], code);
        EXPECT_TRUE(fresh) << "codes " << it->second << " and " << code << " look the same";
    }
}

TEST(Font, AccentedCapitalsDifferFromTheirBaseLetters) {
    constexpr std::string_view accented = "ÇÁÊÍÔÃÂÉÀÈÚÌÕÜÙÓÑÒ"_cp;
    constexpr std::string_view base = "CAEIOAAEAEUIOUUONO";
    ASSERT_EQ(accented.size(), base.size());
    for (std::size_t i = 0; i < accented.size(); ++i) {
        const auto& letter = font_cp860[static_cast<std::uint8_t>(accented[i])];
        EXPECT_NE(letter, font_cp860[static_cast<std::uint8_t>(base[i])])
            << "byte " << int(static_cast<std::uint8_t>(accented[i]));
    }
    // The cedilla hangs below the letter, where the plain C has nothing.
    EXPECT_NE(font_cp860[0x80][7], 0);
    EXPECT_EQ(font_cp860['C'][7], 0);
}

TEST(Font, ArrowsTwentyFourAndTwentyFivePointUpAndDown) {
    const Glyph& up = font_cp860[24];
    const Glyph& down = font_cp860[25];
    EXPECT_NE(up, down);
    EXPECT_GE(longest_column(up), 6) << "the up arrow needs a shaft";
    EXPECT_GE(longest_column(down), 6) << "the down arrow needs a shaft";
    EXPECT_LT(widest_row(up), 4) << "the up arrow's head is at the top";
    EXPECT_GE(widest_row(down), 4) << "the down arrow's head is at the bottom";

    // Mirrored top to bottom, the up arrow is the down arrow, allowing for a free row.
    Glyph mirrored;
    std::reverse_copy(up.begin(), up.end(), mirrored.begin());
    Glyph shifted{};
    std::copy(mirrored.begin() + 1, mirrored.end(), shifted.begin());
    EXPECT_TRUE(mirrored == down || shifted == down);
}

// Box-drawing pieces meet their neighbours: an arm reaching an edge of the cell is one
// line (two pixels wide, or one row high) or two lines at the same places in every piece.
TEST(Font, BoxDrawingArmsMeetAtTheCellEdges) {
    // Arms up, down, left, right of bytes 0xB3..0xDA: '.' none, 's' single, 'd' double.
    constexpr std::string_view arms[] = {
        "ss..", "sss.", "ssd.", "dds.", ".ds.", ".sd.", "ddd.", "dd..",  // B3-BA
        ".dd.", "d.d.", "d.s.", "s.d.", ".ss.", "s..s", "s.ss", ".sss",  // BB-C2
        "ss.s", "..ss", "ssss", "ss.d", "dd.s", "d..d", ".d.d", "d.dd",  // C3-CA
        ".ddd", "dd.d", "..dd", "dddd", "s.dd", "d.ss", ".sdd", ".dss",  // CB-D2
        "d..s", "s..d", ".s.d", ".d.s", "ddss", "ssdd", "s.s.", ".s.s",  // D3-DA
    };
    // Top and bottom rows by arm; left and right columns (as a bit a row) by arm.
    const auto row_of = [](char arm) -> std::uint8_t {
        return arm == 's' ? 0x18 : arm == 'd' ? 0x36 : 0x00;
    };
    const auto column_of = [](char arm) -> std::uint8_t {
        return arm == 's' ? 0x08 : arm == 'd' ? 0x28 : 0x00;  // rows 4, or 2 and 4
    };
    const auto column = [](const Glyph& glyph, int x) {
        std::uint8_t rows = 0;
        for (int row = 0; row < 8; ++row)
            if (lit(glyph, row, x)) rows |= static_cast<std::uint8_t>(0x80 >> row);
        return rows;
    };
    for (int i = 0; i < 40; ++i) {
        const int code = 0xB3 + i;
        const Glyph& glyph = font_cp860[code];
        const std::string_view arm = arms[i];
        EXPECT_EQ(glyph[0], row_of(arm[0])) << "top of code " << code;
        EXPECT_EQ(glyph[7], row_of(arm[1])) << "bottom of code " << code;
        EXPECT_EQ(column(glyph, 0), column_of(arm[2])) << "left of code " << code;
        EXPECT_EQ(column(glyph, 7), column_of(arm[3])) << "right of code " << code;
    }
}

}  // namespace
}  // namespace ondefica
