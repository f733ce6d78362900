/*
 * Checks the introduction as it is stored in code page 860, where one byte is one character, so
 * string sizes stand for column widths. One test holds each line to the two layout tables; the
 * other joins the lines and looks for facts the text must state.
 */
#include "program/tables/quiz_intro.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "machine/cp860.h"

namespace ondefica {
namespace {

// Rows 8, 10, 12 and 14 from column 8: three lines justified to 64 columns, the
// first indented by two blanks, and a short closing line.
constexpr std::size_t intro_lengths[] = {64, 64, 64, 9};
constexpr std::size_t intro_indents[] = {2, 0, 0, 0};

TEST(QuizIntro, LinesHaveTheirLengthsAndIndents) {
    ASSERT_EQ(quiz_intro_text.size(), std::size(intro_lengths));
    for (std::size_t i = 0; i < quiz_intro_text.size(); ++i) {
        const std::string_view line = quiz_intro_text[i];
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": \"" + cp860_to_utf8(line) + "\"");
        EXPECT_EQ(line.size(), intro_lengths[i]);
        // Stops here on an empty line, because back() below needs at least one character.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.find_first_not_of(' '), intro_indents[i]);
        EXPECT_NE(line.back(), ' ') << "trailing blank";
        const std::string_view body = line.substr(intro_indents[i]);
        EXPECT_EQ(body.find("   "), std::string_view::npos) << "three blanks in a row";
        // A justified line may double a blank to reach 64 columns, as in "tem  80"; the
        // nine-character closing line may not.
        if (line.size() < 64) {
            EXPECT_EQ(body.find("  "), std::string_view::npos) << "doubled blank on a short line";
        }
        // char may be signed, so without the cast an accented byte from 0x80 up could compare as
        // negative and fail.
        for (const char byte : line)
            EXPECT_GE(static_cast<std::uint8_t>(byte), 0x20) << "control or symbol byte";
    }
    EXPECT_EQ(quiz_intro_text.back().back(), '.');
}

TEST(QuizIntro, StatesTheSizeOfTheQuestionnaire) {
    // The question file holds 80 questions with three answers each.
    std::string all;
    for (const std::string_view line : quiz_intro_text) all += std::string(line) + ' ';
    EXPECT_NE(all.find(" 80 "), std::string::npos);
    EXPECT_NE(all.find("três"_cp), std::string::npos);
}

}  // namespace
}  // namespace ondefica
