/*
 * Checks the 36 instruction lines against a table of expected lengths and indents, then against
 * the typesetting rules for justified text, split words and key descriptions. The table and the
 * text share one index, so a line whose length or place changes needs its shape changed too.
 * Lengths count bytes, which equal columns in code page 860.
 */
#include "program/tables/instruction_pages.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

#include <string>
#include <string_view>

#include "machine/cp860.h"

namespace ondefica {
namespace {

// What each line of the four pages must look like: its length in columns and the
// blanks it opens with (2 for a paragraph, 3 for a key description, 0 otherwise).
struct LineShape {
    std::size_t length;
    std::size_t indent;
};

// Missing rows would be zero-filled and so stand for blank lines, while an extra row would not
// compile.
constexpr LineShape page_shapes[instruction_lines] = {
    // Page 1.
    {65, 2},
    {65, 0},
    {65, 0},
    {65, 0},
    {65, 0},
    {48, 0},
    {65, 2},
    {65, 0},
    {40, 0},
    // Page 2.
    {65, 2},
    {65, 0},
    {65, 0},
    {65, 0},
    {40, 0},
    {65, 3},
    {65, 0},
    {38, 3},
    {34, 3},
    // Page 3.
    {65, 2},
    {65, 0},
    {65, 0},
    {39, 0},
    {65, 2},
    {65, 0},
    {65, 0},
    {65, 0},
    {53, 0},
    // Page 4: three lines and six blank ones.
    {66, 2},
    {47, 0},
    {55, 2},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
};

constexpr std::size_t full_width = 65;

std::string line_label(int index) {
    return "page " + std::to_string(index / lines_per_page + 1) + ", line " +
           std::to_string(index % lines_per_page + 1) + ": \"" +
           cp860_to_utf8(instruction_page_text[index]) + "\"";
}

TEST(InstructionPages, EveryLineHasItsLengthAndIndent) {
    for (int i = 0; i < instruction_lines; ++i) {
        const std::string_view line = instruction_page_text[i];
        SCOPED_TRACE(line_label(i));
        EXPECT_EQ(line.size(), page_shapes[i].length);
        // A blank line has no first non-blank character and no back(), so only its length is
        // checked.
        if (line.empty()) continue;
        const std::size_t indent = line.find_first_not_of(' ');
        ASSERT_NE(indent, std::string_view::npos);
        EXPECT_EQ(indent, page_shapes[i].indent);
        EXPECT_NE(line.back(), ' ') << "trailing blank";
        // The cast matters where char is signed: byte 0x87 would be -121 there and fail the
        // comparison.
        for (const char byte : line)
            EXPECT_GE(static_cast<std::uint8_t>(byte), 0x20) << "control or symbol byte";
    }
}

TEST(InstructionPages, BlanksBetweenWordsAreSingleOrDoubled) {
    for (int i = 0; i < instruction_lines; ++i) {
        const std::string_view line = instruction_page_text[i];
        SCOPED_TRACE(line_label(i));
        // The indent goes first, as the three blanks before a key description would otherwise fail
        // the next check.
        const std::string_view body = line.substr(page_shapes[i].indent);
        EXPECT_EQ(body.find("   "), std::string_view::npos) << "three blanks in a row";
        // Only a justified line may carry doubled blanks; the closing line of a
        // paragraph is set with single blanks.
        if (line.size() < full_width) {
            EXPECT_EQ(body.find("  "), std::string_view::npos) << "doubled blank on a short line";
        }
    }
}

// The test above only permits doubled blanks; this one makes sure that they occur. The 66-column
// line of page 4 counts as full, hence >= and not ==.
TEST(InstructionPages, SomeFullLinesAreJustifiedWithDoubledBlanks) {
    int doubled = 0;
    for (int i = 0; i < instruction_lines; ++i) {
        const std::string_view line = instruction_page_text[i];
        if (line.size() >= full_width &&
            line.substr(page_shapes[i].indent).find("  ") != std::string_view::npos)
            ++doubled;
    }
    EXPECT_GT(doubled, 0);
}

TEST(InstructionPages, SplitWordsContinueOnTheNextLineOfTheSamePage) {
    int splits = 0;
    for (int i = 0; i < instruction_lines; ++i) {
        const std::string_view line = instruction_page_text[i];
        // The letter before the hyphen tells a split word from a dash; the size test keeps both
        // character reads in range.
        if (line.size() < 2 || line.back() != '-' || !is_letter(line[line.size() - 2])) continue;
        SCOPED_TRACE(line_label(i));
        ++splits;
        // This also stops the test before i + 1 could pass the end, since index 35 closes page 4.
        ASSERT_NE(i % lines_per_page, lines_per_page - 1) << "a word split across pages";
        const std::string_view next = instruction_page_text[i + 1];
        ASSERT_FALSE(next.empty());
        EXPECT_TRUE(is_lower_letter(next.front())) << "continues with: " << cp860_to_utf8(next);
    }
    EXPECT_GT(splits, 0);
}

TEST(InstructionPages, KeyDescriptionsNameTheKeysOfTheTextScreen) {
    const int page2 = lines_per_page;
    EXPECT_TRUE(instruction_page_text[page2 + 5].starts_with("   L - "));
    EXPECT_TRUE(instruction_page_text[page2 + 7].starts_with("   I - "));
    EXPECT_TRUE(instruction_page_text[page2 + 8].starts_with("   ESC - "));
}

TEST(InstructionPages, TextIsStoredInCodePage860) {
    // "ç" is byte 0x87 in the code page; a literal left in UTF-8 would hold 0xC3 0xA7.
    std::string all;
    for (const std::string_view line : instruction_page_text) all += line;
    EXPECT_NE(all.find('\x87'), std::string::npos);
    EXPECT_EQ(all.find('\xC3'), std::string::npos);
}

}  // namespace
}  // namespace ondefica
