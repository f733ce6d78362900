/*
 * Feeds control strings to a DotMatrixPrinter, writes its pages as a PDF in a temporary folder and
 * checks what the Poppler command-line tools read back. For the look of the ink, the first page is
 * turned into grey pixels and probed at positions worked out from the cell sizes in ink.h. For the
 * words, the PDF goes through pdftotext, which finds the layer drawn in the paper's colour. The
 * tests skip themselves where the tool they need is not installed.
 */
#include "paper/pdf_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/font.h"
#include "paper/destinations.h"
#include "support/temp_folder.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;

// The printed pages into a new file at `path`.
bool write_printed_pdf(const DotMatrixPrinter& paper, const std::string& path, std::string& error) {
    // The descriptor is not closed here: write_printed_pdf_to closes it whether it succeeds or
    // fails. O_TRUNC drops an older, longer file's tail.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // O_CREAT makes the file but not its folder, so a path in a missing folder ends here, with the
    // path in the message.
    if (fd < 0) {
        error = "cannot write " + path;
        return false;
    }
    return write_printed_pdf_to(paper, fd, path, error);
}

// A cell of 7.2 by 12 points becomes 14.4 by 24 pixels, and the dots of a glyph lie 1.8 pixels
// apart across and 2.25 down.
constexpr int dpi = 144;  // two pixels a point
constexpr double px_per_pt = dpi / 72.0;

// A grey page as pdftoppm draws it.
struct GreyPage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    // One pass of ink over white leaves a fully covered pixel at about 87, well under 128, so a
    // single strike counts as dark. Nothing checks the range: x and y must lie on the page.
    bool dark(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)] < 128; }
    // Dark pixels in a rectangle of points.
    int dark_in(double x0, double y0, double x1, double y1) const {
        int n = 0;
        // Both ends are cut down to whole pixels and the far one is left out, so rectangles that
        // share an edge never count a pixel twice. The full paper stays in range too: 595.2756
        // points give 1190 as the end, on a page 1191 pixels wide.
        for (int y = static_cast<int>(y0 * px_per_pt); y < static_cast<int>(y1 * px_per_pt); ++y)
            for (int x = static_cast<int>(x0 * px_per_pt); x < static_cast<int>(x1 * px_per_pt);
                 ++x)
                n += dark(x, y);
        return n;
    }
    // Ink (0: white .. 255: black) added up over a rectangle of points.
    long ink_in(double x0, double y0, double x1, double y1) const {
        // Summing the grey levels shows a second pass over the same dots, which a count of dark
        // pixels could miss because those pixels were already dark.
        long n = 0;
        for (int y = static_cast<int>(y0 * px_per_pt); y < static_cast<int>(y1 * px_per_pt); ++y)
            for (int x = static_cast<int>(x0 * px_per_pt); x < static_cast<int>(x1 * px_per_pt);
                 ++x)
                n += 255 - pixels[static_cast<std::size_t>(y * width + x)];
        return n;
    }
};

class PdfPages : public ::testing::Test {
  protected:
    void SetUp() override {
        if (find_program("pdftoppm").empty()) GTEST_SKIP() << "pdftoppm is not installed";
    }

    // The first page of the paper, written as PDF and drawn by pdftoppm.
    GreyPage render(const DotMatrixPrinter& paper) {
        const std::string pdf = (folder_ / "page.pdf").string();
        std::string error;
        // ASSERT needs a function that returns void, so the checks here are EXPECT and the code
        // runs on after a failure. If no picture was made, the page comes back empty and the
        // caller has to look at that.
        EXPECT_TRUE(write_printed_pdf(paper, pdf, error)) << error;
        const std::string out = (folder_ / "page").string();
        // With -singlefile the output is named page.pgm, without a page number.
        const std::string command = "pdftoppm -gray -r " + std::to_string(dpi) +
                                    " -f 1 -l 1 -singlefile '" + pdf + "' '" + out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(out + ".pgm", std::ios::binary);
        GreyPage page;
        std::string magic;
        int maxval = 0;
        in >> magic >> page.width >> page.height >> maxval;
        // Exactly one whitespace byte parts the header from the pixels. Left in, it would shift
        // the whole picture by a pixel; skipping more could eat pixels whose value happens to be
        // that of a blank.
        in.get();
        EXPECT_EQ(magic, "P5");
        page.pixels.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(page.pixels.size(), static_cast<std::size_t>(page.width * page.height));
        return page;
    }

    TempFolder folder_{"pdf"};
};

double cell_x(int column) {
    return first_column_pt + column * cell_width_pt;
}
double cell_y(int line) {
    return first_line_pt + line * cell_height_pt;
}
// The width counts cells, so a double-width character needs 2.
int dark_in_cell(const GreyPage& g, int line, int column, int width = 1) {
    return g.dark_in(cell_x(column), cell_y(line), cell_x(column + width), cell_y(line + 1));
}

TEST_F(PdfPages, TopicHeaderAndRulesLandWhereThePaperModelPutsThem) {
    const std::string rule(70, '*');
    const std::string credit = "(C)2026 ONDE FICA ? EDICAO LIVRE, LISBOA";
    DotMatrixPrinter paper;
    paper.feed("\x1bl\x03\x1bG\x1bx1\x1b~11" + credit + std::string(19, ' ') +
               "12-18-2025  12:00\r\n");
    // The 57 blanks are double width. From column 3, 38 of them fill the line up to column 79, and
    // the other 19 go on to the next line, so the name starts at 3 + 19 * 2 = column 41.
    paper.feed("\x1b~10" + rule + "\x1bW1\r\nLOCAIS NATURAIS\r\n" + std::string(57, ' ') +
               "O MONTE EVERESTE\x1bW0\r\n" + rule + "\r\n\r\nTexto\r\n");
    const GreyPage g = render(paper);
    if (HasFatalFailure() || g.pixels.empty()) return;
    EXPECT_EQ(g.width, static_cast<int>(std::lround(paper_width_pt * px_per_pt)));
    EXPECT_EQ(g.height, static_cast<int>(std::lround(paper_height_pt * px_per_pt)));

    // The header: ink in every cell of the credit that holds a letter, none in the gap, then
    // the date from column 62.
    for (int i = 0; i < static_cast<int>(credit.size()); ++i) {
        if (credit[static_cast<std::size_t>(i)] == ' ') continue;
        EXPECT_GT(dark_in_cell(g, 0, 3 + i), 6) << "credit column " << 3 + i;
    }
    // The credit's 40 characters end in column 42 and 19 blanks follow, up to column 62. The
    // hidden text layer must leave no mark here either.
    EXPECT_EQ(g.dark_in(cell_x(43), cell_y(0), cell_x(62), cell_y(1)), 0);
    EXPECT_GT(dark_in_cell(g, 0, 62), 6);

    // Both rules: 70 asterisks from column 3, each one the font's glyph dot for dot; nothing
    // before or after them.
    const Glyph& star = font_cp860['*'];
    for (const int line : {1, 5}) {
        for (int col = 3; col < 73; ++col) {
            SCOPED_TRACE("line " + std::to_string(line) + " column " + std::to_string(col));
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    const auto bit = [&](int rr, int cc) {
                        return rr >= 0 && rr < 8 && cc >= 0 && cc < 8 &&
                               ((star[static_cast<std::size_t>(rr)] >> (7 - cc)) & 1);
                    };
                    const double x = cell_x(col) + (c + 0.5) * cell_width_pt / 8;
                    // The 1.5 is the space above the glyph, half of what the 12-point cell has
                    // over the 9 points of dots. It is written out here instead of taken from
                    // glyph_top, so a change there shows up as a failure.
                    const double y = cell_y(line) + 1.5 + (r + 0.5) * 9.0 / 8;
                    const bool ink =
                        g.dark(static_cast<int>(x * px_per_pt), static_cast<int>(y * px_per_pt));
                    // Blanks that touch a dot, even at a corner, are not judged: a dot's radius of
                    // 0.46 is more than half the 0.9 pitch, and the second strike falls 0.35
                    // lower, so ink may reach their pixel.
                    bool near = false;
                    for (int dr = -1; dr <= 1; ++dr)
                        for (int dc = -1; dc <= 1; ++dc) near = near || bit(r + dr, c + dc);
                    if (bit(r, c)) {
                        EXPECT_TRUE(ink) << "dot " << r << "," << c;
                    } else if (!near) {
                        EXPECT_FALSE(ink) << "blank " << r << "," << c;
                    }
                }
        }
        EXPECT_EQ(g.dark_in(0, cell_y(line), cell_x(3), cell_y(line + 1)), 0);
        EXPECT_EQ(g.dark_in(cell_x(73), cell_y(line), paper_width_pt, cell_y(line + 1)), 0);
    }
    // The wide blanks carried over leave line 3 clean; the name is on line 4 from column 41.
    EXPECT_EQ(g.dark_in(0, cell_y(3), paper_width_pt, cell_y(4)), 0);
    EXPECT_EQ(g.dark_in(0, cell_y(4), cell_x(41), cell_y(5)), 0);
    EXPECT_GT(dark_in_cell(g, 4, 41, 2), 12);
    // The empty line, the margin, and the rest of the page below the text: white.
    EXPECT_EQ(g.dark_in(0, cell_y(6), paper_width_pt, cell_y(7)), 0);
    EXPECT_EQ(g.dark_in(0, 0, cell_x(3), paper_height_pt), 0);
    EXPECT_EQ(g.dark_in(0, cell_y(8), paper_width_pt, paper_height_pt), 0);
    EXPECT_GT(dark_in_cell(g, 7, 3), 6);
}

TEST_F(PdfPages, DoubleStrikeIsDarkerAndDoubleWidthTwiceAsWide) {
    DotMatrixPrinter paper;
    // Four lines: a plain H, a double-struck H, three narrow dashes and three wide ones. The H
    // right after the last escape on the second line ends double strike and is not printed.
    paper.feed("H\r\n\x1bGH\x1bH\r\n---\r\n\x1bW1---\r\n");
    const GreyPage g = render(paper);
    if (HasFatalFailure() || g.pixels.empty()) return;
    const auto ink = [&](int line, int col, int width) {
        return g.ink_in(cell_x(col), cell_y(line), cell_x(col + width), cell_y(line + 1));
    };
    // Where two passes overlap, the ink covers 1 - 0.28 * 0.28 = 0.92 instead of 0.72, about 1.28
    // times as much, and the lower second strike also inks fresh paper.
    EXPECT_GT(ink(1, 0, 1), ink(0, 0, 1) * 5 / 4);
    // How far the dashes' ink reaches across the page.
    const auto reach = [&](int line) {
        // Scans from the right edge, so the first dark pixel met is the furthest ink, given in
        // points from column 0. A line without ink gives 0.
        for (int x = g.width - 1; x >= 0; --x)
            for (int y = static_cast<int>(cell_y(line) * px_per_pt);
                 y < static_cast<int>(cell_y(line + 1) * px_per_pt); ++y)
                if (g.dark(x, y)) return x / px_per_pt - first_column_pt;
        return 0.0;
    };
    const double narrow = reach(2);
    const double wide = reach(3);
    EXPECT_NEAR(narrow, 3 * cell_width_pt, cell_width_pt / 2);
    EXPECT_NEAR(wide, 6 * cell_width_pt, cell_width_pt / 2);
}

TEST_F(PdfPages, EveryPageThePaperPassedThroughIsWritten) {
    DotMatrixPrinter paper;
    // The two form feeds leave the second page blank, and it still has to come out as a page of
    // its own.
    paper.feed("ONE\f\fTHREE");
    const std::string pdf = (folder_ / "three.pdf").string();
    std::string error;
    ASSERT_TRUE(write_printed_pdf(paper, pdf, error)) << error;
    const std::string out = (folder_ / "p").string();
    ASSERT_EQ(std::system(("pdftoppm -gray -r 10 '" + pdf + "' '" + out + "'").c_str()), 0);
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
        pages += entry.path().extension() == ".pgm";
    EXPECT_EQ(pages, 3);
    EXPECT_FALSE(write_printed_pdf(paper, (folder_.path() / "missing" / "x.pdf").string(), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(PdfPages, TheWordsCanBeFoundAndCopiedInOrder) {
    // SetUp looks only for pdftoppm.
    if (find_program("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
    DotMatrixPrinter paper;
    // code page 860: \x87 c cedilla, \x84 a tilde, \x82 e acute, \xa0 a acute
    paper.feed("\x1bW1LOCAIS NATURAIS\x1bW0\r\n\r\n");
    paper.feed("A Serra da Estrela \x82 a mais alta\r\n");
    // The gap is eight blanks, the longest that still stays within one run of text; a ninth would
    // split it. The blanks before the first word belong to no run.
    paper.feed("     EDI\x87\x84O        LIVRE\r\n");
    paper.feed("O__\bx\r\n");  // struck over: the last character struck counts
    paper.feed("\fSEGUNDA P\xa0GINA");
    const std::string pdf = (folder_ / "words.pdf").string();
    std::string error;
    ASSERT_TRUE(write_printed_pdf(paper, pdf, error)) << error;
    const std::string txt = (folder_ / "words.txt").string();
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + txt + "'").c_str()), 0);
    // the words of each page in order (a text tool's own line breaks aside)
    std::ifstream in(txt, std::ios::binary);
    // Each form feed opens a new page, and pdftotext ends every page with one, so the list
    // finishes with an empty page, which is expected below.
    std::vector<std::vector<std::string>> pages(1);
    std::string word;
    for (char c; in.get(c);) {
        if (c == ' ' || c == '\n' || c == '\f') {
            // Blanks and line breaks in a row give no empty words.
            if (!word.empty()) pages.back().push_back(word);
            word.clear();
            if (c == '\f') pages.emplace_back();
        } else {
            word += c;
        }
    }
    // The accented letters went in as single code page 860 bytes and come back as UTF-8. In the
    // last word of the first page, x has replaced the second underscore.
    const std::vector<std::vector<std::string>> expected = {
        {"LOCAIS", "NATURAIS", "A", "Serra", "da", "Estrela", "\u00e9", "a", "mais", "alta",
         "EDI\u00e7\u00e3O", "LIVRE", "O_x"},
        {"SEGUNDA", "P\u00e1GINA"},
        {}};
    EXPECT_EQ(pages, expected);
}

}  // namespace
}  // namespace ondefica
