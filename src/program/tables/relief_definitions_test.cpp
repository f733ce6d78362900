/*
 * Checks the six definition texts against the frame they are printed in and against the charts
 * that show them. The layout tests walk the texts by chart and line index and name a failing line
 * through label(). The remaining tests check that each chart points at its own text and that the
 * literals were converted to the code page. Sizes are byte counts, which equal columns because the
 * code page has one byte per character.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <string>
#include <string_view>

#include "machine/cp860.h"
#include "program/tables/relief_charts.h"

namespace ondefica {
namespace {

// The six lines of each definition are printed one per row inside a frame that
// holds 54 columns; their lengths are fixed by the chart layout.
constexpr std::size_t definition_lengths[relief_chart_count][definition_lines] = {
    {54, 53, 52, 52, 54, 35},  // deserts
    {54, 51, 49, 54, 52, 32},  // mountains
    {54, 52, 52, 50, 52, 38},  // islands
    {54, 52, 51, 53, 52, 43},  // lakes
    {54, 52, 54, 54, 52, 44},  // rivers
    {52, 54, 49, 54, 51, 52},  // ocean trenches
};

std::string label(int chart, int line) {
    return "chart " + std::to_string(chart + 1) + ", line " + std::to_string(line + 1) + ": \"" +
           cp860_to_utf8(relief_definitions[chart][line]) + "\"";
}

TEST(ReliefDefinitions, LinesHaveTheirFixedLengths) {
    for (int c = 0; c < relief_chart_count; ++c)
        for (int l = 0; l < definition_lines; ++l) {
            SCOPED_TRACE(label(c, l));
            EXPECT_EQ(relief_definitions[c][l].size(), definition_lengths[c][l]);
            // Holds the frame's limit apart from the table, so a table entry raised above 54 still
            // fails.
            EXPECT_LE(relief_definitions[c][l].size(), 54u);
        }
}

TEST(ReliefDefinitions, LinesAreSetWithSingleBlanks) {
    for (int c = 0; c < relief_chart_count; ++c)
        for (int l = 0; l < definition_lines; ++l) {
            const std::string_view line = relief_definitions[c][l];
            SCOPED_TRACE(label(c, l));
            ASSERT_FALSE(line.empty());
            EXPECT_NE(line.front(), ' ') << "leading blank";
            EXPECT_NE(line.back(), ' ') << "trailing blank";
            EXPECT_EQ(line.find("  "), std::string_view::npos) << "doubled blank";
            for (const char byte : line)
                EXPECT_GE(static_cast<std::uint8_t>(byte), 0x20) << "control or symbol byte";
        }
}

TEST(ReliefDefinitions, SplitWordsContinueOnTheNextLine) {
    for (int c = 0; c < relief_chart_count; ++c) {
        for (int l = 0; l < definition_lines; ++l) {
            const std::string_view line = relief_definitions[c][l];
            // Only a hyphen after a letter counts as a split word. The size is tested first
            // because size() - 2 would wrap around on a shorter line.
            if (line.size() < 2 || line.back() != '-' || !is_letter(line[line.size() - 2]))
                continue;
            SCOPED_TRACE(label(c, l));
            // Must stop the test here, since the next check reads line l + 1, which the last line
            // does not have.
            ASSERT_LT(l, definition_lines - 1) << "the definition ends in a split word";
            EXPECT_TRUE(is_lower_letter(relief_definitions[c][l + 1].front()));
        }
        // A definition is a finished text.
        EXPECT_EQ(relief_definitions[c][definition_lines - 1].back(), '.') << label(c, 5);
    }
}

TEST(ReliefDefinitions, EachChartShowsItsOwnDefinition) {
    for (int c = 0; c < relief_chart_count; ++c) {
        SCOPED_TRACE("chart " + std::to_string(c + 1));
        // Compares addresses, not wording: the chart's span must view this very array.
        EXPECT_EQ(relief_charts[c].definition.data(), relief_definitions[c].data());
    }
}

TEST(ReliefDefinitions, TextIsStoredInCodePage860) {
    // "ã" is byte 0x84 in the code page; a literal left in UTF-8 would hold 0xC3 0xA3.
    std::string all;
    for (const auto& definition : relief_definitions)
        for (const std::string_view line : definition) all += line;
    EXPECT_NE(all.find('\x84'), std::string::npos);
    EXPECT_EQ(all.find('\xC3'), std::string::npos);
}

}  // namespace
}  // namespace ondefica
