/*
 * Checks how text runs are cut and measured. The input goes through a real DotMatrixPrinter, so
 * columns, widths and overstrikes come from its layout and not from hand-made characters.
 */
#include "paper/ink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondefica {
namespace {

// A run as text: its page, line, first column, width and characters.
std::string describe(const TextRun& r) {
    std::string text;
    for (const auto& [column, code] : r.cells) text.push_back(static_cast<char>(code));
    // Needs a run with at least one cell. Only the first column is shown, so "0:0:2 wide CD" does
    // not tell that D stands at column 4.
    return std::to_string(r.page) + ":" + std::to_string(r.line) + ":" +
           std::to_string(r.cells.front().first) + (r.wide ? " wide " : " ") + text;
}

std::vector<std::string> runs_of(const std::string& bytes) {
    DotMatrixPrinter paper;
    paper.feed(bytes);
    std::vector<std::string> out;
    for (const TextRun& r : text_runs(paper.characters())) out.push_back(describe(r));
    return out;
}

TEST(TextRuns, FollowTheLinesGapsWidthsAndLastStrikes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> runs;
    };
    // The two blank cases sit on either side of the limit: with eight blanks B lands at column 9
    // and joins, with nine it lands at 10 and starts its own run.
    const std::vector<Case> cases = {
        {"blanks inside a run are its spaces", "AB   CD", {"0:0:0 AB   CD"}},
        {"eight blanks still join", "A        B", {"0:0:0 A        B"}},
        {"nine blanks part", "A         B", {"0:0:0 A", "0:0:10 B"}},
        {"a run starts where its first character is", "   XY\r\nZ", {"0:0:3 XY", "0:1:0 Z"}},
        {"a change of width parts",
         "ab\x0e"
         "CD",
         {"0:0:0 ab", "0:0:2 wide CD"}},
        {"the last strike in a cell counts", "A\rB", {"0:0:0 B"}},
        {"each page its own runs", "X\fY", {"0:0:0 X", "1:0:0 Y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(runs_of(c.bytes), c.runs) << c.what;
}

TEST(TextRuns, CoverTheCellsOfTheirCharacters) {
    DotMatrixPrinter paper;
    paper.feed(
        "\r\n   AB\x0e"
        "CD");
    const std::vector<TextRun> runs = text_runs(paper.characters());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_DOUBLE_EQ(runs[0].left_pt(), first_column_pt + 3 * cell_width_pt);
    EXPECT_DOUBLE_EQ(runs[0].width_pt(), 2 * cell_width_pt);
    EXPECT_DOUBLE_EQ(runs[1].left_pt(), first_column_pt + 5 * cell_width_pt);
    EXPECT_DOUBLE_EQ(runs[1].width_pt(), 4 * cell_width_pt);
    // The baseline under the seventh dot row of the line's glyphs.
    const double top = cell_corner({0, 1, 3, 'A', {}}).y + glyph_top;
    EXPECT_DOUBLE_EQ(runs[0].baseline_pt(), top + 7 * dot_pitch_y);
    EXPECT_DOUBLE_EQ(runs[1].size_pt(), 2 * runs[0].size_pt());
}

}  // namespace
}  // namespace ondefica
