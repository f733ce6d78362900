#include "paper/dot_matrix.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "machine/cp860.h"

namespace ondefica {
namespace {

using namespace std::string_literals;

// What the topic printout sends at its start: margin 3, double-strike, near letter quality
// and the printer's own two-byte mode.
const std::string setup = "\x1bl\x03\x1bG\x1bx1\x1b~11";

PrintStyle make_style(bool strike, bool wide, bool quality, bool emphasized = false) {
    PrintStyle s;
    s.double_strike = strike;
    s.double_width = wide;
    s.letter_quality = quality;
    s.emphasized = emphasized;
    return s;
}

// The character printed at a place, if any.
std::optional<PrintedCharacter> at(const DotMatrixPrinter& p, int page, int line, int column) {
    for (const PrintedCharacter& c : p.characters())
        if (c.page == page && c.line == line && c.column == column) return c;
    return std::nullopt;
}

// A line as it looks on paper, from column 0, blanks and all (a wide character's second
// column stays blank).
std::string line_text(const DotMatrixPrinter& p, int page, int line) {
    std::string text(paper_columns, ' ');
    for (const PrintedCharacter& c : p.characters())
        if (c.page == page && c.line == line)
            text[static_cast<std::size_t>(c.column)] = static_cast<char>(c.code);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(DotMatrix, TopicPrintoutLaysOutHeaderRulesAndTheWideNameLine) {
    DotMatrixPrinter p;
    const std::string rule(70, '*');
    const std::string name = "O MONTE EVERESTE";
    p.feed(setup + "(C)2026" + std::string(52, ' ') + "12-18-2025  12:00\r\n");
    p.feed("\x1b~10" + rule + "\x1bW1\r\n");
    p.feed("LOCAIS NATURAIS\r\n");
    // The place name is set right through blanks counted as narrow ones: in double width
    // they do not fit on the line, and what does not fit carries over to the next line.
    p.feed(std::string(74 - name.size() - 1, ' ') + name + "\x1bW0\r\n");
    p.feed(rule + "\r\n\r\n");
    p.feed("Texto com acentua\x87\x84o\r\n"s);

    const PrintStyle header = make_style(true, false, true);
    const PrintStyle wide = make_style(true, true, true);
    // Header: from the margin; the date where the 60th print position falls.
    EXPECT_EQ(at(p, 0, 0, 3), (PrintedCharacter{0, 0, 3, '(', header}));
    EXPECT_EQ(at(p, 0, 0, 3 + 59), (PrintedCharacter{0, 0, 62, '1', header}));
    EXPECT_EQ(line_text(p, 0, 0), "   (C)2026" + std::string(52, ' ') + "12-18-2025  12:00");
    // Both rules: 70 asterisks on columns 3 to 72, narrow.
    for (const int line : {1, 5}) {
        EXPECT_EQ(line_text(p, 0, line), "   " + rule) << "line " << line;
        for (int col = 3; col < 73; ++col) {
            const auto c = at(p, 0, line, col);
            ASSERT_TRUE(c) << "line " << line << " column " << col;
            EXPECT_EQ(c->style, header);
        }
        EXPECT_FALSE(at(p, 0, line, 73));
    }
    // The menu name in double width: every other column.
    EXPECT_EQ(at(p, 0, 2, 3), (PrintedCharacter{0, 2, 3, 'L', wide}));
    EXPECT_EQ(at(p, 0, 2, 5), (PrintedCharacter{0, 2, 5, 'O', wide}));
    EXPECT_FALSE(at(p, 0, 2, 4));
    // 57 wide blanks: 38 fill columns 3..78 of line 3, the other 19 start line 4, and the
    // name follows them there from column 3 + 38.
    EXPECT_EQ(line_text(p, 0, 3), "");
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != ' ') {
            EXPECT_EQ(at(p, 0, 4, 41 + 2 * static_cast<int>(i))->code, name[i]);
        }
    }
    EXPECT_EQ(at(p, 0, 4, 41), (PrintedCharacter{0, 4, 41, 'O', wide}));
    EXPECT_EQ(at(p, 0, 4, 41 + 2 * 15), (PrintedCharacter{0, 4, 71, 'E', wide}));
    // Narrow again after ESC W 0; line 6 is empty; code page 860 letters come through.
    EXPECT_EQ(line_text(p, 0, 6), "");
    EXPECT_EQ(line_text(p, 0, 7), "   Texto com acentua\x87\x84o"s);
    EXPECT_EQ(at(p, 0, 7, 3 + 17)->code, 0x87);  // ç
    EXPECT_EQ(p.page_count(), 1);
    EXPECT_EQ(p.line(), 8);
    EXPECT_EQ(p.column(), 3);
}

TEST(DotMatrix, EscapeSequencesAreSkippedByTheirLength) {
    // Each sequence's parameters are printable where the code allows, so that a sequence
    // cut short would leave marks on paper; 'Z' must then be the only character, at the
    // start of the line.
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"reset", "\x1b@"},
        {"emphasized on, off",
         "\x1b"
         "E\x1b"
         "F"},
        {"italics on, off",
         "\x1b"
         "4\x1b"
         "5"},
        {"underline", "\x1b-1"},
        {"elite, pica", "\x1bM\x1bP"},
        {"right margin", "\x1bQP"},
        {"feed n/216", "\x1bJ7"},
        {"line spacing",
         "\x1b"
         "A7\x1b"
         "37\x1b"
         "2"},
        {"page length in lines",
         "\x1b"
         "CB"},
        {"page length in inches",
         "\x1b"
         "C\x00"
         "B"s},
        {"tab stops",
         "\x1b"
         "B\x08\x10\x18\x00"s},
        {"vertical tab channel 0",
         "\x1b"
         "b\x00\x02\x04\x00"s},
        {"bit image", "\x1bK\x03\x00qqq"s},
        {"24-dot image", "\x1b*\x21\x02\x00qqqqqq"s},
        {"extended command", "\x1b(U\x01\x00q"s},
        {"absolute position", "\x1b$qq"},
        {"printer's own", "\x1b~11\x1b~10"},
        {"user characters", "\x1b&\x00qq"s + std::string(12, 'q')},
        {"master select", "\x1b!q"},
        {"unknown command", "\x1b]"},
    };
    for (const Case& c : cases) {
        DotMatrixPrinter p;
        p.feed(c.bytes + "Z");
        ASSERT_EQ(p.characters().size(), 1u) << c.what;
        EXPECT_EQ(p.characters()[0].code, 'Z') << c.what;
        EXPECT_EQ(p.characters()[0].column, 0) << c.what;
    }
}

TEST(DotMatrix, StyleCodesSwitchTheirStyleOnAndOff) {
    struct Case {
        const char* what;
        std::string bytes;
        PrintStyle style;
    };
    const Case cases[] = {
        {"double-strike", "\x1bG", make_style(true, false, false)},
        {"double-strike off", "\x1bG\x1bH", make_style(false, false, false)},
        {"double width 1", "\x1bW\x01"s, make_style(false, true, false)},
        {"double width '1' then '0'", "\x1bW1\x1bW0", make_style(false, false, false)},
        {"letter quality", "\x1bx\x01"s, make_style(false, false, true)},
        {"draft again", "\x1bx1\x1bx0", make_style(false, false, false)},
        {"emphasized",
         "\x1b"
         "E",
         make_style(false, false, false, true)},
        {"shift out: wide for the line", "\x0e", make_style(false, true, false)},
        {"shift out cancelled", "\x0e\x14", make_style(false, false, false)},
        {"master select: strike, wide", "\x1b!\x30"s, make_style(true, true, false)},
        {"reset", "\x1bG\x1bW1\x1bx1\x1b@", make_style(false, false, false)},
    };
    for (const Case& c : cases) {
        DotMatrixPrinter p;
        p.feed(c.bytes + "A");
        ASSERT_EQ(p.characters().size(), 1u) << c.what;
        EXPECT_EQ(p.characters()[0].style, c.style) << c.what;
    }
    // Shift out lasts to the end of the line only.
    DotMatrixPrinter p;
    p.feed(
        "\x0e"
        "A\r\nB");
    EXPECT_TRUE(p.characters()[0].style.double_width);
    EXPECT_FALSE(p.characters()[1].style.double_width);
}

TEST(DotMatrix, LongLinesCarryOverAndNothingIsLost) {
    DotMatrixPrinter p;
    p.feed(std::string(80, 'a') + "b");
    EXPECT_EQ(at(p, 0, 0, 79)->code, 'a');
    EXPECT_EQ(at(p, 0, 1, 0)->code, 'b');

    // With margin 3 a line holds 77; a wide character needs two free columns.
    DotMatrixPrinter m;
    m.feed("\x1bl\x03" + std::string(76, 'a') + "\x1bW1" + "bc");
    EXPECT_EQ(line_text(m, 0, 0), "   " + std::string(76, 'a'));
    EXPECT_EQ(at(m, 0, 1, 3)->code, 'b');
    EXPECT_EQ(at(m, 0, 1, 5)->code, 'c');
    EXPECT_EQ(m.characters().size(), 78u);
}

TEST(DotMatrix, MarginAppliesFromTheNextLineOnceTheLineHasBegun) {
    DotMatrixPrinter p;
    p.feed(
        "A\x1bl\x05"
        "B\r\nC\r");
    p.feed(
        "\x1bl\x02"
        "D\rE\tF\x08G");
    // A margin set mid-line waits for the next line; one set right after a carriage return
    // moves the head at once. Carriage return goes back to the margin (E strikes over D), tab
    // to the margin's next eighth column, back space one column (G over F).
    const std::vector<PrintedCharacter> expected = {
        {0, 0, 0, 'A', {}}, {0, 0, 1, 'B', {}},  {0, 1, 5, 'C', {}},  {0, 1, 2, 'D', {}},
        {0, 1, 2, 'E', {}}, {0, 1, 10, 'F', {}}, {0, 1, 10, 'G', {}},
    };
    EXPECT_EQ(p.characters(), expected);
    // A margin that leaves no room is refused.
    p.feed("\x1bl\x4f\r\nH");
    EXPECT_EQ(at(p, 0, 2, 2)->code, 'H');
}

TEST(DotMatrix, PagesHaveSixtySixLinesAndFormFeedStartsANewOne) {
    DotMatrixPrinter p;
    EXPECT_EQ(p.page_count(), 0);
    p.feed(
        "\x1bl\x04"
        "A");
    for (int n = 0; n < paper_lines; ++n) p.feed("\r\n");
    p.feed("B\f\fC");
    EXPECT_EQ(at(p, 0, 0, 4)->code, 'A');
    EXPECT_EQ(at(p, 1, 0, 4)->code, 'B');
    EXPECT_EQ(at(p, 3, 0, 4)->code, 'C');  // page 2 went through blank
    EXPECT_EQ(p.page_count(), 4);
    // Paper moved on after the last mark does not make a page.
    p.feed("\f\r\n");
    EXPECT_EQ(p.page_count(), 4);
    EXPECT_EQ(p.page(), 4);
    EXPECT_EQ(p.line(), 1);
}

TEST(DotMatrix, ControlCodesOtherThanLineEndsLeaveNoMark) {
    DotMatrixPrinter p;
    p.feed(
        "\x07\x0f\x12\x18\x7f\x00"
        "A\x01\x1f"
        "B"s);
    EXPECT_EQ(line_text(p, 0, 0), "AB");
    EXPECT_EQ(at(p, 0, 0, 1)->code, 'B');
}

}  // namespace
}  // namespace ondefica
