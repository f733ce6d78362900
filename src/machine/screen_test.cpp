#include "machine/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "machine/cp860.h"
#include "machine/font.h"
#include "support/temp_folder.h"

namespace ondefica {
namespace {

// A small window of the screen as text: one character a pixel, the colour number ('.' for
// 0), rows separated by newlines. Failures show the two pictures side by side.
std::string crop(const Screen& s, int x0, int y0, int w, int h) {
    std::string out;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const int p = s.pixel(x, y);
            out += p == 0 ? '.' : static_cast<char>('0' + p);
        }
        out += '\n';
    }
    return out;
}

std::string art(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) out += std::string(r) + "\n";
    return out;
}

struct ScreenTest : ::testing::Test {
    CountingMeter meter;
    Screen s{meter, "."};
    void SetUp() override { s.set_screen_mode(2); }
};

TEST_F(ScreenTest, MemoryInterleavesRowsAndPacksPixelsHighBitFirst) {
    s.set_pixel(0, 0, 1);
    s.set_pixel(9, 1, 1);
    EXPECT_EQ(s.memory()[0], 0x80);
    EXPECT_EQ(s.memory()[0x2000 + 1], 0x40);
    s.set_screen_mode(1);
    s.set_pixel(1, 2, 2);  // row 2: the second even row, 80 bytes in
    s.set_pixel(5, 3, 3);
    EXPECT_EQ(s.memory()[80], 0x20);
    EXPECT_EQ(s.memory()[0x2000 + 80 + 1], 0x30);
}

TEST_F(ScreenTest, ModeChangeAndClearBlankTheScreenAndHomeTheCursor) {
    s.fill_box(0, 0, 639, 199, 1);
    s.locate(10, 10);
    s.set_screen_mode(1);
    EXPECT_EQ(std::count(s.memory().begin(), s.memory().end(), 0), 16384);
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_column(), 1);
    s.fill_box(0, 0, 9, 9, 2);
    s.locate(5, 5);
    s.clear_screen();
    EXPECT_EQ(s.pixel(3, 3), 0);
    EXPECT_EQ(s.cursor_row(), 1);
}

TEST_F(ScreenTest, ColoursMapByMode) {
    struct Case {
        int mode, colour, expected;
    } cases[] = {{2, -1, 1}, {2, 2, 1}, {2, 3, 1}, {2, 0, 0},
                 {1, -1, 3}, {1, 1, 1}, {1, 2, 2}, {1, 0, 0}};
    for (const Case& c : cases) {
        s.set_screen_mode(c.mode);
        s.plot_point(0, 0);
        s.fill_box(5, 5, 5, 5, c.colour);
        EXPECT_EQ(s.pixel(5, 5), c.expected) << "mode " << c.mode << " colour " << c.colour;
    }
}

TEST_F(ScreenTest, StyledLinesRunFromTheUpperEndAndLeaveZeroBitsAlone) {
    // The chart grid: dotted from (x,102) up to (x,13) lights 13, 15, ..., 101 and leaves
    // the axis at row 100 whole.
    s.draw_line(0, 100, 20, 100, foreground);
    s.draw_line(10, 102, 10, 13, foreground, 0xAAAA);
    for (int y = 13; y <= 102; ++y)
        EXPECT_EQ(s.pixel(10, y), (y % 2 == 1 || y == 100) ? 1 : 0) << "row " << y;
    // The same dotted line drawn downwards gives the same pixels.
    s.draw_line(30, 13, 30, 102, foreground, 0xAAAA);
    for (int y = 13; y <= 102; ++y) EXPECT_EQ(s.pixel(30, y), s.pixel(10, y) == 1 && y != 100);
}

TEST_F(ScreenTest, LinesAndBoxesAreClippedAtTheEdges) {
    s.draw_line(-5, 3, 4, 3, foreground);
    s.draw_box(636, 196, 645, 205, foreground);
    s.fill_box(-3, -3, 1, 1, foreground);
    EXPECT_EQ(crop(s, 0, 0, 6, 4), art({"11....", "11....", "......", "11111."}));
    EXPECT_EQ(crop(s, 634, 194, 6, 6),
              art({"......", "......", "..1111", "..1...", "..1...", "..1..."}));
}

TEST_F(ScreenTest, PathsDrawFromThePenWithReturnAndColourCommands) {
    s.set_screen_mode(1);
    s.plot_point(1, 1);
    EXPECT_TRUE(s.draw_path("R3;D2;NL2;U1 ; C2 E1; G 1"));
    // R3 from (1,1) to (4,1); D2 to (4,3); NL2 draws to (2,3) and returns; U1 to (4,2);
    // C2 then E1 to (5,1) in colour 2; G1 back to (4,2).
    EXPECT_EQ(crop(s, 0, 0, 7, 5), art({".......", ".33332.", "....2..", "..333..", "......."}));
    EXPECT_EQ(s.path_colour(), 2);
    s.erase_point(1, 1);
    EXPECT_EQ(s.path_colour(), 0);
    EXPECT_TRUE(s.draw_path("R3"));
    EXPECT_EQ(crop(s, 0, 1, 7, 1), art({".....2."}));
    EXPECT_FALSE(s.draw_path("R2;X5"));
    EXPECT_FALSE(s.draw_path("C"));
}

TEST_F(ScreenTest, CirclesAreSymmetricOutlinesSquashedByMode) {
    struct Case {
        int mode, r, ry;
    } cases[] = {{1, 6, 5}, {2, 12, 5}, {1, 2, 2}, {2, 8, 3}};
    for (const Case& c : cases) {
        s.set_screen_mode(c.mode);
        s.draw_circle(50, 50, c.r, foreground);
        const int fg = c.mode == 1 ? 3 : 1;
        EXPECT_EQ(s.pixel(50 + c.r, 50), fg);
        EXPECT_EQ(s.pixel(50 - c.r, 50), fg);
        EXPECT_EQ(s.pixel(50, 50 - c.ry), fg) << "mode " << c.mode << " r " << c.r;
        EXPECT_EQ(s.pixel(50, 50 + c.ry), fg);
        EXPECT_EQ(s.pixel(50, 50), 0);
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                EXPECT_EQ(s.pixel(50 + dx, 50 + dy), s.pixel(50 - dx, 50 + dy));
                EXPECT_EQ(s.pixel(50 + dx, 50 + dy), s.pixel(50 + dx, 50 - dy));
            }
        // The outline is closed: a fill from the centre stays inside it.
        s.flood_fill(50, 50, foreground);
        EXPECT_EQ(s.pixel(50 + c.r + 2, 50), 0);
        EXPECT_EQ(s.pixel(0, 0), 0);
    }
}

TEST_F(ScreenTest, TileFillOfABoundedRegionStripesOnlyItsInside) {
    s.draw_box(10, 10, 30, 20, foreground);
    s.draw_box(14, 12, 20, 16, foreground);  // an island stays clear inside
    s.flood_fill_tile(11, 11, 0x55);
    for (int x = 11; x < 30; ++x) EXPECT_EQ(s.pixel(x, 11), x % 2) << x;
    EXPECT_EQ(s.pixel(17, 14), 0);
    EXPECT_EQ(s.pixel(9, 11), 0);
    EXPECT_EQ(s.pixel(31, 11), 0);
    // In mode 1 the same tile is solid colour 1.
    s.set_screen_mode(1);
    s.draw_box(0, 0, 9, 5, foreground);
    s.flood_fill_tile(1, 1, 0x55);
    EXPECT_EQ(crop(s, 0, 0, 10, 3), art({"3333333333", "3111111113", "3111111113"}));
}

TEST_F(ScreenTest, FillsOfAnUnboundedRegionCoverTheWholeScreenAndEnd) {
    // A wall with a gap at the bottom: the fill finds its way round to the right half.
    s.draw_line(100, 0, 100, 150, foreground);
    s.flood_fill_tile(0, 0, 0x55);
    EXPECT_EQ(s.pixel(639, 0), 1);
    EXPECT_EQ(s.pixel(638, 0), 0);
    EXPECT_EQ(s.pixel(99, 5), 1);
    s.set_screen_mode(1);
    s.flood_fill(160, 100, 2);
    EXPECT_EQ(std::count(s.memory().begin(), s.memory().end(), 0xAA), 16000);
    // A fill that starts on its border does nothing.
    s.flood_fill(5, 5, 2);
    EXPECT_EQ(s.pixel(5, 5), 2);
}

// The fill as plainly as it can be said: every pixel joined to the start, up, down, left
// or right, through pixels not of the border colour as the screen stood, takes the colour
// (or the tile's bit for its column). Returns how many pixels it took.
long reference_fill(Screen& s, int x, int y, int border, int colour, int tile) {
    const int w = s.mode() == 1 ? 320 : 640;
    std::vector<char> reached(static_cast<std::size_t>(w * 200), 0);
    std::vector<std::pair<int, int>> todo{{x, y}};
    std::vector<std::pair<int, int>> region;
    while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        if (px < 0 || py < 0 || px >= w || py >= 200) continue;
        char& r = reached[static_cast<std::size_t>(py * w + px)];
        if (r || s.pixel(px, py) == border) continue;
        r = 1;
        region.emplace_back(px, py);
        todo.insert(todo.end(), {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}});
    }
    for (const auto& [px, py] : region) {
        const int c = tile < 0        ? colour
                      : s.mode() == 1 ? (tile >> (6 - 2 * (px % 4))) & 3
                                      : (tile >> (7 - px % 8)) & 1;
        s.set_pixel(px, py, c);
    }
    return static_cast<long>(region.size());
}

TEST(FloodFill, PaintsTheSameRegionAtTheSameCostAsThePlainFill) {
    std::mt19937 noise(1987);
    for (int round = 0; round < 60; ++round) {
        const int mode = round % 2 ? 1 : 2;
        const int w = mode == 1 ? 320 : 640;
        CountingMeter meter_a, meter_b;
        Screen a(meter_a, "."), b(meter_b, ".");
        a.set_screen_mode(mode);
        b.set_screen_mode(mode);
        // Walls of random lines and boxes, denser in some rounds than in others.
        const int walls = 5 + round * 3;
        for (int i = 0; i < walls; ++i) {
            const int x1 = static_cast<int>(noise() % w), y1 = static_cast<int>(noise() % 200);
            const int x2 = static_cast<int>(noise() % w), y2 = static_cast<int>(noise() % 200);
            const int c = mode == 1 ? static_cast<int>(noise() % 4) : 1;
            for (Screen* s : {&a, &b}) {
                if (i % 3)
                    s->draw_line(x1, y1, x2, y2, c);
                else
                    s->draw_box(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                std::max(y1, y2), c);
            }
        }
        const int x = static_cast<int>(noise() % w), y = static_cast<int>(noise() % 200);
        const int border = mode == 1 ? static_cast<int>(noise() % 4) : 1;
        const bool tiled = round % 3 == 0;
        const Micros before = meter_a.now();
        if (tiled)
            a.flood_fill_tile(x, y, 0x5A);
        else
            a.flood_fill(x, y, border);
        const long pixels = reference_fill(b, x, y, tiled ? (mode == 1 ? 3 : 1) : border,
                                           tiled ? 0 : border, tiled ? 0x5A : -1);
        ASSERT_EQ(a.memory(), b.memory()) << "round " << round;
        EXPECT_EQ(meter_a.now() - before, cost::call + pixels * cost::flood_pixel)
            << "round " << round;
    }
}

// A host looks at the display memory again only when the change count has moved: every
// service that writes the memory must move it, or a window would keep showing the old picture.
TEST_F(ScreenTest, EveryWriteToTheDisplayMovesTheChangeCount) {
    const Screen& view = s;
    s.fill_box(100, 50, 140, 90, foreground);  // a block to take, a border for the fills
    const Block block = s.capture_block(100, 50, 120, 60);
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"mode", [&] { s.set_screen_mode(1); }},
        {"clear", [&] { s.clear_screen(); }},
        {"text", [&] { s.print_text("AB", false); }},
        {"line", [&] { s.draw_line(0, 0, 30, 20, foreground); }},
        {"box", [&] { s.draw_box(5, 5, 40, 30, foreground); }},
        {"filled box", [&] { s.fill_box(200, 100, 260, 150, foreground); }},
        {"point", [&] { s.plot_point(7, 7); }},
        {"path", [&] { s.draw_path("R20;D10"); }},
        {"circle", [&] { s.draw_circle(400, 100, 30, foreground); }},
        {"flood fill", [&] { s.flood_fill(10, 190, foreground); }},
        {"tile fill", [&] { s.flood_fill_tile(10, 190, 0x55); }},
        {"block", [&] { s.place_block(500, 150, block, PLACE_XOR); }},
        {"pixel", [&] { s.set_pixel(600, 190, 1); }},
    };
    for (const Case& c : cases) {
        s.set_screen_mode(2);
        s.fill_box(100, 50, 140, 90, foreground);
        const DisplayMemory before = view.memory();
        const std::uint64_t count = view.changes();
        c.write();
        ASSERT_NE(view.memory(), before) << c.name << " wrote nothing";
        EXPECT_NE(view.changes(), count) << c.name;
    }
    const std::uint64_t count = view.changes();
    (void)view.memory();
    (void)view.pixel(1, 1);
    EXPECT_EQ(view.changes(), count) << "reading the display is no change";
}

TEST_F(ScreenTest, BlocksRoundTripAndXorTwiceRestores) {
    for (int i = 0; i < 200; ++i) s.set_pixel((i * 37) % 640, (i * 11) % 200, 1);
    const DisplayMemory before = s.memory();
    const Block b = s.capture_block(3, 4, 23, 14);
    EXPECT_EQ(b.width_bits, 21);
    EXPECT_EQ(b.height, 11);
    EXPECT_EQ(b.stored_size(), 4u + 3u * 11u);
    s.place_block(300, 100, b, PLACE_XOR);
    s.place_block(300, 100, b, PLACE_XOR);
    EXPECT_EQ(s.memory(), before);
    s.place_block(3, 4, b, PLACE_COPY);
    EXPECT_EQ(s.memory(), before);
    // OR keeps what is lit; COPY replaces it.
    s.fill_box(0, 0, 30, 30, foreground);
    s.place_block(3, 4, b, PLACE_OR);
    EXPECT_EQ(s.pixel(10, 10), 1);
    s.place_block(3, 4, b, PLACE_COPY);
    EXPECT_EQ(s.pixel(10, 10), before[display_row_offset(10) + 1] >> 5 & 1);
}

TEST_F(ScreenTest, AModeTwoBlockShowsInModeOneAtHalfWidth) {
    // Eight lit pixels then eight dark: in mode 1 the byte 0xFF is four white pixels.
    s.fill_box(0, 0, 7, 1, foreground);
    const Block b = s.capture_block(0, 0, 16, 1);  // 17 bits wide
    s.set_screen_mode(1);
    s.place_block(2, 0, b, PLACE_COPY);
    EXPECT_EQ(crop(s, 0, 0, 14, 2), art({"..3333........", "..3333........"}));
    // 17 bits make 8 mode-1 pixels: column 10 is left as it was.
    s.fill_box(10, 0, 10, 0, 1);
    s.place_block(2, 0, b, PLACE_COPY);
    EXPECT_EQ(s.pixel(10, 0), 1);
}

TEST_F(ScreenTest, BlocksArePlacedClippedAtTheEdges) {
    s.fill_box(0, 0, 20, 10, foreground);
    const Block b = s.capture_block(0, 0, 20, 10);
    s.place_block(630, 195, b, PLACE_COPY);
    s.place_block(-10, -5, b, PLACE_XOR);
    EXPECT_EQ(s.pixel(639, 199), 1);
    EXPECT_EQ(s.pixel(0, 0), 0);
    EXPECT_EQ(s.pixel(11, 6), 1);
}

TEST_F(ScreenTest, TextReplacesCellsWrapsAtTheLastColumnAndStopsBelowRow23) {
    s.fill_box(0, 0, 639, 199, foreground);
    s.locate(1, 79);
    s.print_text("ABC", end_line);
    // A and B end the first row, C starts the second; the line end goes to row 3.
    EXPECT_EQ(s.cursor_row(), 3);
    EXPECT_EQ(s.cursor_column(), 1);
    const Glyph& c = font_cp860['C'];
    for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < 8; ++dx)
            EXPECT_EQ(s.pixel(dx, 8 + dy), (c[static_cast<std::size_t>(dy)] >> (7 - dx)) & 1);
    s.locate(23, 1);
    s.print_text("X", end_line);
    s.print_text("BELOW", end_line);
    EXPECT_EQ(s.pixel(0, 23 * 8 + 3), 1);  // row 24 is never written: still the fill
    s.locate(23, 80);
    s.print_text("YZ", same_line);  // Z would land on row 24
    EXPECT_EQ(s.pixel(1, 23 * 8 + 1), 1);
}

TEST_F(ScreenTest, NumbersHaveASignPlaceAndPrintingAddsABlank) {
    EXPECT_EQ(Screen::number_text(10), " 10");
    EXPECT_EQ(Screen::number_text(-7), "-7");
    EXPECT_EQ(Screen::number_text(0), " 0");
    s.locate(13, 13);
    s.print_number(100, same_line);
    EXPECT_EQ(s.cursor_column(), 18);
    EXPECT_EQ(Screen::number_text(std::numeric_limits<long>::min()), "-9223372036854775808");
}

TEST_F(ScreenTest, TextWrappingPastTheLastRowStaysOnTheGrid) {
    s.locate(25, 1);
    s.print_text(std::string(400, 'X'), same_line);
    EXPECT_EQ(s.cursor_row(), 25);
    EXPECT_EQ(std::count(s.memory().begin(), s.memory().end(), 0), 16384);
}

// Corners far off the screen, as odd callers might pass: everything is clipped, the memory
// is never left, and the services finish.
TEST_F(ScreenTest, FarCornersAreClippedWithoutOverflow) {
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    // A level line to the far right: the whole of row 5 and nothing else.
    s.draw_line(0, 5, hi, 5, foreground);
    for (int x = 0; x < 640; ++x) ASSERT_EQ(s.pixel(x, 5), 1) << x;
    EXPECT_EQ(std::count(s.memory().begin(), s.memory().end(), 0xFF), 80);
    // A box over everything costs what it fills: the 80x200 bytes of the screen.
    const Micros before = meter.now();
    s.fill_box(lo, lo, hi, hi, foreground);
    EXPECT_EQ(meter.now() - before, cost::call + 80 * 200 * cost::fill_byte);
    EXPECT_EQ(std::count(s.memory().begin(), s.memory().end(), 0xFF), 16000);
    // A Block placed at the far edges draws nothing.
    s.clear_screen();
    s.fill_box(0, 0, 20, 10, foreground);
    const DisplayMemory drawn = s.memory();
    const Block b = s.capture_block(0, 0, 20, 10);
    for (const auto& [x, y] : {std::pair{hi, 0}, {0, hi}, {hi - 5, hi - 5}, {lo, lo}}) {
        s.place_block(x, y, b, PLACE_XOR);
        EXPECT_EQ(s.memory(), drawn) << x << "," << y;
    }
    // A rectangle wider than a Block can hold is cut to 65535 bits; its pixels on the
    // screen are read, the rest is 0.
    const Block wide = s.capture_block(-3, 0, 70000, 1);
    EXPECT_EQ(wide.width_bits, 0xFFFF);
    EXPECT_EQ(wide.height, 2);
    ASSERT_EQ(wide.rows.size(), 2u * 8192u);
    EXPECT_EQ(wide.rows[0], 0x1F);  // three blanks left of the screen, then x = 0..4 lit
    EXPECT_EQ(std::count(wide.rows.begin(), wide.rows.end(), 0), 2 * 8192 - 2 * 3);
    // Circles of any radius end; only what lies on the screen is drawn.
    s.clear_screen();
    s.draw_circle(320, 100, hi, foreground);
    s.draw_circle(320, 100, lo, foreground);
    EXPECT_EQ(std::count(s.memory().begin(), s.memory().end(), 0), 16384);
    s.draw_circle(320, 500100, 1200000, foreground);  // vertical radius 500000: top at y = 100
    EXPECT_EQ(s.pixel(320, 100), 1);
    EXPECT_EQ(s.pixel(320, 99), 0);
    EXPECT_EQ(s.pixel(320, 101), 0);
}

// A line as plainly as it can be said: walked from its upper end (its left end when level)
// one step of the error term after another, bit 15 of the style on the first pixel, a pixel
// lit where the style bit is 1 and the pixel lies on a w x h screen. Once the error term
// comes back to its first value the walk repeats itself every so many steps, moving the same
// way; runs of such periods that lie wholly off the screen are stepped over at once, with the
// style phase they advance, so that lines 2^32 pixels long can be walked in a test.
struct WalkedLine {
    std::vector<std::pair<long long, long long>> lit;
    long long pixels = 0;  // pixels walked, both ends included
};

WalkedLine walk_line(int x1, int y1, int x2, int y2, std::uint16_t style, int w, int h) {
    if (y1 > y2 || (y1 == y2 && x1 > x2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    const long long steps = std::max(dx, -dy);
    long long x = x1, y = y1, err = dx + dy;
    long long period = 0, period_x = 0, period_y = 0;
    // Whether every point from here to q periods on lies off the screen.
    const auto passes_by = [&](long long q) {
        const long long xa = std::min(x, x + q * period_x), xb = std::max(x, x + q * period_x);
        const long long ya = std::min(y, y + q * period_y), yb = std::max(y, y + q * period_y);
        return xb < 0 || xa >= w || yb < 0 || ya >= h;
    };
    WalkedLine out;
    out.pixels = steps + 1;
    for (long long k = 0;;) {
        if (period > 0) {
            long long q = (steps - k) / period;
            while (q > 0 && !passes_by(q)) q /= 2;
            if (q > 0) {
                x += q * period_x;
                y += q * period_y;
                k += q * period;
                continue;
            }
        }
        if (x >= 0 && x < w && y >= 0 && y < h && ((style >> (15 - k % 16)) & 1))
            out.lit.emplace_back(x, y);
        if (k == steps) break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
        ++k;
        if (period == 0 && err == dx + dy) {
            period = k;
            period_x = x - x1;
            period_y = y - y1;
        }
    }
    return out;
}

// Where two screens differ, as "(x,y) drawn" and "(x,y) missing", the first few.
std::string differences(const Screen& drawn, const Screen& expected) {
    std::string out;
    int shown = 0;
    for (int y = 0; y < 200 && shown < 8; ++y)
        for (int x = 0; x < drawn.width() && shown < 8; ++x)
            if (drawn.pixel(x, y) != expected.pixel(x, y)) {
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ") " +
                       (drawn.pixel(x, y) ? "drawn" : "missing") + " ";
                ++shown;
            }
    return out;
}

// Lines in every octant, level and upright, zero length, across the edges, and from
// coordinates near the ends of int: ones that pass the screen, cross it after 2^31 steps
// (with slopes whose products of lengths and steps overflow 64 bits) or end on it.
struct LineCase {
    int x1, y1, x2, y2;
};
std::vector<LineCase> line_table() {
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    std::vector<LineCase> cases;
    for (const auto& [a, b] : {std::pair{37, 11}, {11, 37}, {25, 25}, {40, 0}, {0, 40}, {0, 0}})
        for (const int sx : {1, -1})
            for (const int sy : {1, -1}) {
                cases.push_back({160, 100, 160 + sx * a, 100 + sy * b});
                cases.push_back({160 + sx * a, 100 + sy * b, 160, 100});
            }
    const std::vector<LineCase> more = {
        // across the edges, steep and shallow, both ways
        {-50, 20, 700, 180},
        {700, 180, -50, 20},
        {300, -1000, 340, 1200},
        {-7, 205, 3, -9},
        {-100000, -33333, 700, 250},
        {250, 199, -30000, 30},
        // zero length, on and off the screen
        {10, 10, 10, 10},
        {-3, 5, -3, 5},
        {lo, lo, lo, lo},
        {hi, hi, hi, hi},
        // short lines at the ends of int
        {hi - 3, hi - 10, hi, hi},
        {lo, lo, lo + 5, lo + 2},
        {lo + 5, hi, lo, hi - 7},
        // passing the screen by, and across it, at full length
        {lo, -5, hi, -5},
        {lo, 7, hi, 7},
        {hi, 199, lo, 199},
        {13, lo, 13, hi},
        {319, hi, 319, lo},
        {lo, 300, hi, 65835},
        {lo, lo, hi, hi},
        {hi, lo + 300, lo + 300, hi},
        {hi, lo, lo, hi},
        // slopes 1/65537, 3/500, 3/5 and 2/3 over about 2^32 pixels, through the screen
        {lo, -32668, hi, 32867},
        {lo, -12884802, 2147483352, 12885000},
        {lo, -1288490089, hi, 1288490288},
        {hi, -1288489896, lo, 1288490481},
        {-1431655512, lo, 1431656018, hi},
        // from 2^31 off the screen to its middle: slopes 1/2 and 3/7
        {lo, 100, 320, 100},
        {lo, -1073741884, 320, 100},
        {-2147483326, -920350034, 320, 100},
        {320, 100, -2147483326, -920350034},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

TEST(LineWalk, ClippedLinesLightThePixelsOfTheWalkAtItsStylePhaseAndCost) {
    for (const int mode : {1, 2})
        for (const std::uint16_t style : {0xFFFF, 0xAAAA, 0xF3A1})
            for (const LineCase& c : line_table()) {
                CountingMeter meter;
                Screen drawn(meter, "."), expected(meter, ".");
                drawn.set_screen_mode(mode);
                expected.set_screen_mode(mode);
                const Micros before = meter.now();
                drawn.draw_line(c.x1, c.y1, c.x2, c.y2, foreground, style);
                const Micros spent = meter.now() - before;
                const WalkedLine walked =
                    walk_line(c.x1, c.y1, c.x2, c.y2, style, drawn.width(), 200);
                for (const auto& [x, y] : walked.lit)
                    expected.set_pixel(static_cast<int>(x), static_cast<int>(y), mode == 1 ? 3 : 1);
                const std::string which = "mode " + std::to_string(mode) + " style " +
                                          std::to_string(style) + " line (" + std::to_string(c.x1) +
                                          "," + std::to_string(c.y1) + ")-(" +
                                          std::to_string(c.x2) + "," + std::to_string(c.y2) + ")";
                ASSERT_EQ(drawn.memory(), expected.memory())
                    << which << ": " << differences(drawn, expected);
                EXPECT_EQ(spent, cost::call + std::min(walked.pixels, 1LL << 20) * cost::line_pixel)
                    << which;
                // The next line starts its style afresh at bit 15, whatever the last one left.
                drawn.draw_line(5, 3, 60, 9, foreground, style);
                for (const auto& [x, y] : walk_line(5, 3, 60, 9, style, drawn.width(), 200).lit)
                    expected.set_pixel(static_cast<int>(x), static_cast<int>(y), mode == 1 ? 3 : 1);
                ASSERT_EQ(drawn.memory(), expected.memory())
                    << which << ", then a short line: " << differences(drawn, expected);
            }
}

TEST(LineWalk, PenMovesFromFarOffTheScreenDrawTheWalkedLineAtThePathsCost) {
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    constexpr int bound = 1 << 24;  // how far the pen may wander off the screen
    struct Case {
        int pen_x, pen_y;
        const char* move;
        int steps, x2, y2;
    } cases[] = {
        {lo, 50, "R100000", 100000, -bound, 50},     {-99000, 100, "R99500", 99500, 500, 100},
        {320, hi, "U100000", 100000, 320, bound},    {-99800, -99900, "F100000", 100000, 200, 100},
        {lo, lo, "F100000", 100000, -bound, -bound}, {100000, -99950, "G100000", 100000, 0, 50},
        {hi, hi, "H99000", 99000, bound, bound},     {5, 5, "E0", 0, 5, 5},
    };
    for (const Case& c : cases) {
        CountingMeter meter;
        Screen drawn(meter, "."), expected(meter, ".");
        drawn.set_screen_mode(1);
        expected.set_screen_mode(1);
        drawn.plot_point(c.pen_x, c.pen_y);
        expected.plot_point(c.pen_x, c.pen_y);
        const Micros before = meter.now();
        ASSERT_TRUE(drawn.draw_path(c.move));
        const Micros spent = meter.now() - before;
        for (const auto& [x, y] : walk_line(c.pen_x, c.pen_y, c.x2, c.y2, 0xFFFF, 320, 200).lit)
            expected.set_pixel(static_cast<int>(x), static_cast<int>(y), 3);
        ASSERT_EQ(drawn.memory(), expected.memory())
            << c.move << " from " << c.pen_x << "," << c.pen_y << ": "
            << differences(drawn, expected);
        EXPECT_EQ(spent, cost::path_command + (c.steps + 1) * cost::line_pixel) << c.move;
    }
}

// A circle sampled the plain way: every offset along both axes out to the radius, the four
// mirrored points of each lit where they fall on the screen.
void reference_circle(Screen& s, int cx, int cy, int r, int colour) {
    const double rx = std::fabs(static_cast<double>(r));
    const double ry = rx * (s.mode() == 1 ? 5.0 / 6.0 : 5.0 / 12.0);
    const auto plot4 = [&](long long dx, long long dy) {
        for (const long long x : {cx + dx, cx - dx})
            for (const long long y : {cy + dy, cy - dy})
                if (x >= 0 && y >= 0 && x < s.width() && y < 200)
                    s.set_pixel(static_cast<int>(x), static_cast<int>(y), colour);
    };
    for (long long dx = 0; dx <= static_cast<long long>(rx); ++dx) {
        const double t = rx > 0 ? static_cast<double>(dx) / rx : 0;
        plot4(dx, std::llround(ry * std::sqrt(std::max(0.0, 1 - t * t))));
    }
    for (long long dy = 0; dy <= std::llround(ry); ++dy) {
        const double t = ry > 0 ? static_cast<double>(dy) / ry : 0;
        plot4(std::llround(rx * std::sqrt(std::max(0.0, 1 - t * t))), dy);
    }
}

TEST(CircleWalk, CirclesFromFarCentresLightThePixelsOfTheWholeSampling) {
    struct Case {
        int cx, cy, r;
    } cases[] = {
        {160, 100, 90},         {-300000, 100, 300300}, {300000, 50, 299800},
        {320, -200000, 480100}, {320, 100150, 240100},  {-700, -800, 1500},
        {-30000, 250, 30100},   {700, 100, 100},        {160, 100, -60},
    };
    for (const int mode : {1, 2})
        for (const Case& c : cases) {
            CountingMeter meter;
            Screen drawn(meter, "."), expected(meter, ".");
            drawn.set_screen_mode(mode);
            expected.set_screen_mode(mode);
            const Micros before = meter.now();
            drawn.draw_circle(c.cx, c.cy, c.r, foreground);
            EXPECT_EQ(
                meter.now() - before,
                cost::call + static_cast<Micros>(8 * std::fabs(static_cast<double>(c.r)) + 8) *
                                 cost::line_pixel);
            reference_circle(expected, c.cx, c.cy, c.r, mode == 1 ? 3 : 1);
            ASSERT_EQ(drawn.memory(), expected.memory())
                << "mode " << mode << " circle at " << c.cx << "," << c.cy << " radius " << c.r
                << ": " << differences(drawn, expected);
        }
}

// What is drawn from about 2^31 pixels off the screen takes no longer to draw than what lies
// on it: here a few dozen such lines, paths and circles, in all well under a second (walking
// them took seconds each).
TEST(LineWalk, FarOffDrawingTakesNoLongerThanDrawingOnTheScreen) {
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    CountingMeter meter;
    Screen s(meter, ".");
    const auto start = std::chrono::steady_clock::now();
    for (const int mode : {1, 2}) {
        s.set_screen_mode(mode);
        for (const LineCase& c : line_table()) s.draw_line(c.x1, c.y1, c.x2, c.y2, foreground);
        s.draw_box(lo, lo + 1, hi, 150, foreground);
        s.plot_point(lo, 50);
        EXPECT_TRUE(s.draw_path("R100000;D100000;L100000;U100000;F100000;H100000"));
        s.draw_circle(-2000000000, 100, 2000000320, foreground);
        s.draw_circle(320, -2000000000, hi, foreground);
        s.draw_circle(lo, lo, hi, foreground);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(1));
}

class PictureFiles : public ::testing::Test {
  protected:
    TempFolder folder{"picture"};
    const std::filesystem::path& dir = folder.path();
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(PictureFiles, LoadAcceptsExactlyTheWholeScreenFormat) {
    DisplayMemory m{};
    m[0] = 0x12;
    m[0x3FFF] = 0x34;
    auto good = encode_picture(m);
    auto marked = good;
    marked.push_back(0x1A);
    auto short_file = good;
    short_file.resize(good.size() - 1);
    auto bad_header = good;
    bad_header[2] = 0xB9;
    auto trailing = good;
    trailing.push_back(0x00);
    write("GOOD.PIC", good);
    write("MARKED.PIC", marked);
    write("SHORT.PIC", short_file);
    write("HEADER.PIC", bad_header);
    write("TRAIL.PIC", trailing);
    write("EMPTY.PIC", {});
    struct Case {
        const char* name;
        PictureError expected;
    } cases[] = {{"GOOD.PIC", PictureError::none},        {"MARKED.PIC", PictureError::none},
                 {"SHORT.PIC", PictureError::too_short},  {"HEADER.PIC", PictureError::bad_header},
                 {"TRAIL.PIC", PictureError::bad_header}, {"EMPTY.PIC", PictureError::too_short},
                 {"NONE.PIC", PictureError::missing},     {"../GOOD.PIC", PictureError::missing}};
    CountingMeter meter;
    for (const Case& c : cases) {
        Screen s(meter, dir.string());
        s.set_screen_mode(2);
        s.fill_box(0, 0, 7, 0, foreground);
        EXPECT_EQ(s.load_picture(c.name), c.expected) << c.name;
        if (c.expected == PictureError::none) {
            EXPECT_EQ(s.memory(), m) << c.name;
        } else {
            EXPECT_EQ(s.memory()[0], 0xFF) << c.name << ": a failed load leaves the screen";
        }
    }
}

}  // namespace
}  // namespace ondefica
