#include "program/relief/relief_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "launch/headless_run.h"
#include "machine/cp860.h"
#include "machine/font.h"
#include "machine/screen_text.h"
#include "support/test_support.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;

// The fixture world map: a fixed noise of pixels, so that anything the map screen draws
// outside its ticker box and marker boxes shows up in a comparison with it. The ticker box
// lies on open sea, as on the real map.
int map_pixel(int x, int y) {
    if (x >= 296 && y >= 166 && y <= 191) return 0;
    return noise_pixel(x, y);
}

DisplayMemory fixture_map() {
    return mode2_picture(map_pixel);
}

// A data folder with the fixture map in place of the world map, or (with_map false)
// without any world map.
struct DataFolder : TestDataFolder {
    explicit DataFolder(bool with_map) : TestDataFolder("charts", {"MUNDO.PIC"}) {
        if (with_map) {
            EXPECT_TRUE(write_picture("MUNDO.PIC", fixture_map()));
        }
    }
};

// From start-up to the charts: the title, the banner, five steps down, Enter; then the down
// key until `chart` is on show.
std::string to_chart(int chart) {
    std::string script = "wait 6\nkey SPACE\nwait 4\n";
    for (int i = 0; i < 5; ++i) script += "key DOWN\nwait 0.3\n";
    script += "key ENTER\nwait 2\n";
    for (int i = 1; i < chart; ++i) script += "key DOWN\nwait 0.5\n";
    return script;
}

std::unique_ptr<HeadlessRun> run(const std::string& script, bool with_map = true) {
    static const DataFolder fixture(true);
    static const DataFolder no_map(false);
    HeadlessRunOptions o;
    o.data_folder = with_map ? fixture.path() : no_map.path();
    auto r = run_headless_script(script, o);
    EXPECT_EQ(r->error, "");
    return r;
}

const ReliefChart& chart_of(int n) {
    return relief_charts[static_cast<std::size_t>(n - 1)];
}

std::string utf8(std::string_view cp860) {
    return cp860_to_utf8(cp860);
}

bool on_chart_screen(const HeadlessRun& r) {
    const Devices& d = r.machine->devices;
    return r.machine->screen.mode() == 2 && d.key_trap_is_on(event_up) &&
           d.key_trap_is_on(event_down);
}

// The bar lengths in pixels, slot by slot, worked out by hand from value/scale_max*396.
const int bar_lengths[6][10] = {
    {317, 264, 106, 66, 37, 19, 17, 16, 0, 0},
    {292, 247, 230, 223, 206, 195, 188, 186, 172, 166},
    {287, 104, 97, 78, 75, 59, 30, 30, 24, 15},
    {367, 81, 67, 66, 59, 57, 34, 32, 31, 30},
    {337, 317, 317, 287, 243, 233, 223, 218, 218, 213},
    {380, 359, 348, 348, 348, 311, 304, 302, 284, 273},
};

// ---- the pure parts

TEST(ChartRules, BarLengthsAreTheValueShareOf396Rounded) {
    for (int n = 1; n <= 6; ++n) {
        const ReliefChart& c = chart_of(n);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(bar_length(c.entries[static_cast<std::size_t>(k)].value, c.scale_max),
                      bar_lengths[n - 1][k])
                << "chart " << n << " slot " << k + 1;
        // The full scale ends on the last grid line, 190 + 396.
        EXPECT_EQ(190 + bar_length(c.scale_max, c.scale_max), 586);
        EXPECT_EQ(bar_length(0, c.scale_max), 0);
    }
}

TEST(ChartRules, CaptionColumnsOfTheSixCharts) {
    const int measure[6] = {6, 7, 6, 6, 6, 5};
    const int unit[6] = {43, 47, 43, 43, 45, 47};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(measure_caption_column(chart_of(n).measure_caption), measure[n - 1]) << n;
        EXPECT_EQ(unit_caption_column(chart_of(n).unit_caption), unit[n - 1]) << n;
    }
}

TEST(ChartRules, TickerTextsOfTheSixCharts) {
    const std::size_t lengths[6] = {108, 220, 158, 186, 134, 136};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(build_ticker(chart_of(n)).size(), lengths[n - 1]) << n;
    // Chart 1: ten blanks and its eight named slots; the two empty ones add nothing.
    EXPECT_EQ(build_ticker(chart_of(1)),
              "           1)SARA   2)GOBI   3)KALAHARI   4)TAKLA-MAKAN   5)KARA-KUM   6)SIMPSON"
              "   7)ROUB-AL-KALI   8)THAR  ");
    EXPECT_EQ(utf8(build_ticker(chart_of(6))).substr(0, 30), "           1)MARIANAS   2)TONG");
    EXPECT_NE(build_ticker(chart_of(6)).find(" 10)SANDWICH  "), std::string::npos);
}

TEST(ChartRules, TheChartsFormARing) {
    const int down[7] = {0, 2, 3, 4, 5, 6, 1};
    const int up[7] = {0, 6, 1, 2, 3, 4, 5};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(next_chart(n, true), down[n]) << n;
        EXPECT_EQ(next_chart(n, false), up[n]) << n;
    }
}

// ---- the chart screen

// Every chart as drawn: names, bars, captions, axes, grid, ticks and definition.
TEST(ChartScreen, EachChartIsDrawnToItsLayout) {
    const int measure[6] = {6, 7, 6, 6, 6, 5};
    const int unit[6] = {43, 47, 43, 43, 45, 47};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("chart " + std::to_string(n));
        auto r = run(to_chart(n));
        ASSERT_TRUE(on_chart_screen(*r));
        ASSERT_EQ(r->app->relief.chart_number, n);
        const Screen& s = r->machine->screen;
        const ReliefChart& c = chart_of(n);

        for (int k = 1; k <= 10; ++k) {
            const ReliefEntry& e = c.entries[static_cast<std::size_t>(k - 1)];
            // The names end at column 22 (read from column 3, so the blanks before count).
            const std::string name =
                e.name.empty() ? "" : std::string(20 - e.name.size(), ' ') + utf8(e.name);
            EXPECT_EQ(screen_cells(s, 2 + k, 3, 20), name) << k;
            // The bar's top row, clear of the dotted grid: lit from the axis to its length.
            const int y = 18 + 8 * (k - 1);
            const int end = 190 + bar_lengths[n - 1][k - 1];
            int lit_to = 190;
            while (s.pixel(lit_to + 1, y) == 1) ++lit_to;
            EXPECT_EQ(lit_to, end) << "slot " << k;
            for (int dy = 0; dy < 4; ++dy) EXPECT_EQ(s.pixel(end, y + dy), 1) << k;
            // The row above is only lit where a grid line (or the axis) crosses it.
            EXPECT_EQ(s.pixel(end, y - 1) == 1, (end - 190) % 33 == 0) << k;
        }
        EXPECT_EQ(screen_cells(s, 13, 3, 20), "");  // nothing below the tenth slot

        EXPECT_EQ(screen_cells(s, 14, 25, 52), utf8(c.scale_caption));
        const std::string m = "- " + utf8(c.measure_caption) + " -";
        EXPECT_EQ(screen_cells(s, 14, measure[n - 1] - 1, 18), " " + m);
        EXPECT_EQ(screen_cells(s, 15, unit[n - 1] - 1, 20), " " + utf8(c.unit_caption));
        for (int line = 0; line < 6; ++line)
            EXPECT_EQ(screen_cells(s, 17 + line, 25, 54),
                      utf8(c.definition[static_cast<std::size_t>(line)]))
                << line;

        // Axes: the vertical one from y = 16 to 100 and the horizontal one to x = 590, both
        // whole where the grid crosses them.
        for (int y = 16; y <= 100; ++y) EXPECT_EQ(s.pixel(190, y), 1) << y;
        for (int x = 190; x <= 590; ++x) EXPECT_EQ(s.pixel(x, 100), 1) << x;
        EXPECT_EQ(s.pixel(591, 100), 0);
        // Grid lines every 33 pixels light the odd rows 13 to 101 (and the even rows only
        // where a tick or a bar lies); the other columns carry no grid.
        for (int gx = 223; gx <= 586; gx += 33) {
            for (int y = 12; y <= 103; ++y) {
                bool lit = y >= 13 && y <= 101 && y % 2 == 1;
                if (y >= 97 && y <= 100) lit = true;
                for (int k = 1; k <= 10; ++k) {
                    const int top = 18 + 8 * (k - 1);
                    if (y >= top && y <= top + 3 && gx <= 190 + bar_lengths[n - 1][k - 1])
                        lit = true;
                }
                ASSERT_EQ(s.pixel(gx, y), lit ? 1 : 0) << gx << "," << y;
            }
            EXPECT_EQ(s.pixel(gx + 1, 13), 0);
        }
        EXPECT_EQ(s.pixel(190, 13), 1);
        EXPECT_EQ(s.pixel(190, 14), 0);
        EXPECT_EQ(s.pixel(190, 101), 1);
        EXPECT_EQ(s.pixel(190, 102), 0);
        EXPECT_EQ(s.pixel(619, 13), 0);  // no fourteenth grid line
        // 61 ticks 6.6 pixels apart, the only lit pixels of row 98.
        std::set<int> ticks, lit;
        for (int k = 0; k <= 60; ++k) ticks.insert(static_cast<int>(std::lround(190 + 6.6 * k)));
        for (int x = 180; x <= 600; ++x)
            if (s.pixel(x, 98) == 1) lit.insert(x);
        EXPECT_EQ(lit, ticks);
        EXPECT_EQ(*ticks.rbegin(), 586);
    }
}

TEST(ChartScreen, TheFrameListAndCommandLine) {
    auto r = run(to_chart(1));
    const Screen& s = r->machine->screen;
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(screen_cells(s, 17 + k, 4, 18),
                  (k == 1 ? "»»" : "  ") + std::string(" ") + utf8(chart_of(k).title));
    EXPECT_TRUE(block_at(s, 208, 185, r->app->state.command_strip));
    // The border's band is patterned; the insides of the frames are clear.
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(s.pixel(x, 2), x % 2) << x;
    EXPECT_EQ(s.pixel(0, 0), 1);
    EXPECT_EQ(s.pixel(639, 198), 1);
    EXPECT_EQ(s.pixel(9, 5), 0);
    EXPECT_EQ(s.pixel(9, 127), 0);
    EXPECT_EQ(s.pixel(187, 177), 0);
    EXPECT_EQ(s.pixel(203, 183), 0);
}

// Chart 1 has eight entries: slots 9 and 10 give neither name nor visible bar.
TEST(ChartScreen, TheDesertsShowEightBars) {
    auto r = run(to_chart(1));
    const Screen& s = r->machine->screen;
    int bars = 0;
    for (int k = 1; k <= 10; ++k) bars += s.pixel(191, 18 + 8 * (k - 1));
    EXPECT_EQ(bars, 8);
    for (const int row : {11, 12}) EXPECT_EQ(screen_cells(s, row, 3, 20), "");
    EXPECT_EQ(r->app->relief.ticker_text, build_ticker(chart_of(1)));
}

TEST(ChartScreen, EqualValuesGetEqualBars) {
    auto r = run(to_chart(5));
    const Screen& s = r->machine->screen;
    const auto bar_end = [&s](int k) {
        int x = 190;
        while (s.pixel(x + 1, 18 + 8 * (k - 1)) == 1) ++x;
        return x;
    };
    EXPECT_EQ(bar_end(2), bar_end(3));  // MISSISSIPI and AMAZONAS, 6400
    EXPECT_EQ(bar_end(8), bar_end(9));  // LENA and AMUR, 4400
    EXPECT_GT(bar_end(1), bar_end(2));
}

// Up from chart 1 wraps to 6 and down from 6 to 1; the pointer follows, the old one goes,
// and a chart drawn over another is the same screen as one drawn fresh.
TEST(ChartScreen, UpAndDownStepRoundTheSixCharts) {
    struct Case {
        std::string keys;
        int chart;
    };
    const Case cases[] = {
        {"UP", 6},
        {"UP UP", 5},
        {"UP DOWN", 1},
        {"DOWN DOWN DOWN DOWN DOWN", 6},
        {"DOWN DOWN DOWN DOWN DOWN DOWN", 1},
        {"DOWN UP", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string script = to_chart(1);
        for (std::size_t at = 0; at < c.keys.size();) {
            const std::size_t end = std::min(c.keys.find(' ', at), c.keys.size());
            script += "key " + c.keys.substr(at, end - at) + "\nwait 0.5\n";
            at = end + 1;
        }
        auto r = run(script);
        ASSERT_TRUE(on_chart_screen(*r));
        EXPECT_EQ(r->app->relief.chart_number, c.chart);
        const Screen& s = r->machine->screen;
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(screen_cells(s, 17 + k, 4, 2), k == c.chart ? "»»" : "") << k;
        auto fresh = run(to_chart(c.chart));
        EXPECT_TRUE(s.memory() == fresh->machine->screen.memory());
    }
}

TEST(ChartScreen, EscReturnsToTheMainMenuAndTheNextVisitStartsAtChartOne) {
    const std::string leave = to_chart(2) + "key ESC\nwait 2\n";
    auto r = run(leave);
    EXPECT_EQ(r->machine->screen.mode(), 1);
    EXPECT_FALSE(r->machine->devices.key_trap_is_on(event_left));
    EXPECT_EQ(r->app->state.menu_choice, 6);

    r = run(leave + "key ENTER\nwait 2\n");
    ASSERT_TRUE(on_chart_screen(*r));
    EXPECT_EQ(r->app->relief.chart_number, 1);
    EXPECT_EQ(screen_cells(r->machine->screen, 18, 4, 2), "»»");
}

// ---- the map

bool on_map(const HeadlessRun& r) {
    const Devices& d = r.machine->devices;
    const Screen& s = r.machine->screen;
    // The ticker box's thick corner, and the cursor events off.
    return s.mode() == 2 && s.pixel(638, 171) == 1 && s.pixel(637, 187) == 1 &&
           !d.key_trap_is_on(event_up) && !d.key_trap_is_on(event_down);
}

TEST(ChartMap, LAndEnterOpenTheMapOtherKeysDoNot) {
    for (const char* key : {"L", "l", "ENTER"}) {
        auto r = run(to_chart(1) + "key " + key + "\nwait 1\n");
        EXPECT_TRUE(on_map(*r)) << key;
    }
    for (const char* key : {"x", "SPACE", "LEFT", "F1"}) {
        auto r = run(to_chart(1) + "key " + key + "\nwait 1\n");
        EXPECT_TRUE(on_chart_screen(*r)) << key;
        EXPECT_FALSE(on_map(*r)) << key;
    }
}

using Rect = std::array<int, 4>;  // x1, y1, x2, y2

bool inside(const Rect& r, int x, int y) {
    return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

// The glyph of `ch` at a cell, bar the cell's last pixel row and column, which its marker
// box draws over, and bar the pixels of boxes drawn after it (`covered`).
bool glyph_at(const Screen& s, int row, int column, char ch,
              const std::vector<Rect>& covered = {}) {
    const Glyph& g = font_cp860[static_cast<std::uint8_t>(ch)];
    for (int dy = 0; dy < 7; ++dy)
        for (int dx = 0; dx < 7; ++dx) {
            const int x = 8 * (column - 1) + dx, y = 8 * (row - 1) + dy;
            bool hidden = false;
            for (const Rect& r : covered) hidden = hidden || inside(r, x, y);
            if (!hidden && s.pixel(x, y) != ((g[static_cast<std::size_t>(dy)] >> (7 - dx)) & 1))
                return false;
        }
    return true;
}

// The outer outline of slot k's marker box at cell m.
Rect marker_box(int k, const MarkerCell& m) {
    const int w = k == 10 ? 18 : 8;
    return {8 * m.column - 10, 8 * m.row - 10, 8 * m.column + w - 9, 8 * m.row};
}

// Each marker: its number in its cell inside a box; everything else outside the boxes and
// the ticker box is the map as loaded.
TEST(ChartMap, MarkersNumberTheEntriesOnTheMap) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("chart " + std::to_string(n));
        auto r = run(to_chart(n) + "key L\nwait 1\n");
        ASSERT_TRUE(on_map(*r));
        const Screen& s = r->machine->screen;
        const ReliefChart& c = chart_of(n);
        std::vector<Rect> boxes = {{300, 170, 638, 188}};
        int markers = 0;
        for (int k = 1; k <= 10; ++k) {
            const MarkerCell& m = c.markers[static_cast<std::size_t>(k - 1)];
            if (m.row == 0) continue;
            ++markers;
            // Boxes of later slots may lie over this one (chart 4's slots 3 and 9).
            std::vector<Rect> later;
            for (int j = k + 1; j <= 10; ++j) {
                const MarkerCell& n = c.markers[static_cast<std::size_t>(j - 1)];
                if (n.row != 0) later.push_back(marker_box(j, n));
            }
            const std::string digits = std::to_string(k);
            for (std::size_t i = 0; i < digits.size(); ++i)
                EXPECT_TRUE(glyph_at(s, m.row, m.column + static_cast<int>(i), digits[i], later))
                    << k;
            const auto [x1, y1, x2, y2] = marker_box(k, m);
            // The outer outline lit, the inner one just inside it dark (its right edge is the
            // outer one's).
            const auto expect_pixel = [&](int x, int y, int colour) {
                for (const Rect& r : later)
                    if (inside(r, x, y)) return;
                EXPECT_EQ(s.pixel(x, y), colour) << "slot " << k << " at " << x << "," << y;
            };
            expect_pixel(x1, y1 + 5, 1);
            expect_pixel(x2, y1 + 5, 1);
            expect_pixel(x1 + 5, y1, 1);
            expect_pixel(x1 + 5, y2, 1);
            expect_pixel(x1 + 1, y1 + 5, 0);
            expect_pixel(x1 + 5, y1 + 1, 0);
            expect_pixel(x1 + 5, y2 - 1, 0);
            boxes.push_back({x1, y1, x2, y2});
        }
        EXPECT_EQ(markers, n == 1 ? 8 : 10);
        int differ = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x) {
                bool boxed = false;
                for (const Rect& b : boxes) boxed = boxed || inside(b, x, y);
                if (!boxed && s.pixel(x, y) != map_pixel(x, y)) ++differ;
            }
        EXPECT_EQ(differ, 0);
    }
}

// TONGA's marker in column 80 ends on the last pixel column; SANDWICH, slot 10, has the
// wider box; YAP, slot 9, the narrow one.
TEST(ChartMap, MarkerBoxesAtTheEdgeAndForTheTenthSlot) {
    auto r = run(to_chart(6) + "key L\nwait 1\n");
    ASSERT_TRUE(on_map(*r));
    const Screen& s = r->machine->screen;
    // TONGA (17,80): outer (630,126)-(639,136), inner (631,127)-(639,135).
    for (int y = 126; y <= 136; ++y) EXPECT_EQ(s.pixel(639, y), 1) << y;
    for (int x = 630; x <= 639; ++x) EXPECT_EQ(s.pixel(x, 126), 1) << x;
    for (int x = 630; x <= 639; ++x) EXPECT_EQ(s.pixel(x, 136), 1) << x;
    for (int y = 127; y <= 135; ++y) EXPECT_EQ(s.pixel(631, y), 0) << y;
    EXPECT_TRUE(glyph_at(s, 17, 80, '2'));
    // SANDWICH (23,34): outer (262,174)-(281,184), inner (263,175)-(281,183).
    for (int y = 174; y <= 184; ++y) EXPECT_EQ(s.pixel(281, y), 1) << y;
    for (int y = 175; y <= 183; ++y) EXPECT_EQ(s.pixel(263, y), 0) << y;
    for (int x = 263; x <= 280; ++x) EXPECT_EQ(s.pixel(x, 175), 0) << x;
    for (int x = 262; x <= 281; ++x) EXPECT_EQ(s.pixel(x, 184), 1) << x;
    EXPECT_EQ(s.pixel(282, 179), map_pixel(282, 179));
    EXPECT_TRUE(glyph_at(s, 23, 34, '1'));
    EXPECT_TRUE(glyph_at(s, 23, 35, '0'));
    // YAP (14,72): outer (566,102)-(575,112).
    for (int y = 102; y <= 112; ++y) EXPECT_EQ(s.pixel(575, y), 1) << y;
    for (int y = 102; y <= 112; ++y) EXPECT_EQ(s.pixel(576, y), map_pixel(576, y)) << y;
}

TEST(ChartMap, TheTickerBoxIsARingWithAThickTopAndRight) {
    auto r = run(to_chart(1) + "key L\nwait 1\n");
    const Screen& s = r->machine->screen;
    for (const int x : {300, 635, 303, 632}) EXPECT_EQ(s.pixel(x, 180), 1) << x;
    for (int x = 304; x <= 631; ++x) EXPECT_EQ(s.pixel(x, 173), x % 2) << x;  // the ring
    for (int x = 303; x <= 637; ++x) EXPECT_EQ(s.pixel(x, 171), 1) << x;      // thick top
    for (int y = 172; y <= 185; ++y) EXPECT_EQ(s.pixel(637, y), 1) << y;      // thick right
    EXPECT_EQ(s.pixel(299, 180), map_pixel(299, 180));
    EXPECT_EQ(s.pixel(639, 180), map_pixel(639, 180));
}

// The ticker shows 41 characters of its text and moves on one character per step,
// starting from the ten leading blanks.
TEST(ChartMap, TheTickerRotatesOneCharacterPerStep) {
    const std::string full = build_ticker(chart_of(1));
    int previous = -1;
    for (const double t : {0.6, 0.9, 1.2, 3.0, 40.0}) {
        SCOPED_TRACE(t);
        auto r = run(to_chart(1) + "key L\nwait " + std::to_string(t) + "\n");
        ASSERT_TRUE(on_map(*r));
        const std::string& now = r->app->relief.ticker_text;
        int steps = 0;
        while (steps < static_cast<int>(full.size()) &&
               now != full.substr(static_cast<std::size_t>(steps)) +
                          full.substr(0, static_cast<std::size_t>(steps)))
            ++steps;
        ASSERT_LT(steps, static_cast<int>(full.size()));
        if (t < 10) {
            EXPECT_GT(steps, previous);
        }
        previous = steps;
        // Steps taken: the last one wrote the text as it was one rotation back.
        const std::size_t shown = (static_cast<std::size_t>(steps) + full.size() - 1) % full.size();
        const std::string text = (full + full).substr(shown, 41);
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        EXPECT_EQ(screen_cells(r->machine->screen, 23, 39, 41), utf8(trimmed));
    }
    auto first = run(to_chart(1) + "key L\nwait 0.6\n");
    EXPECT_EQ(screen_cells(first->machine->screen, 23, 39, 41),
              "           1)SARA   2)GOBI   3)KALAHARI");
}

// Any key on the map, Esc and the cursor keys included, brings back the same chart, whose
// screen is drawn afresh.
TEST(ChartMap, AnyKeyOnTheMapReturnsToTheSameChart) {
    auto before = run(to_chart(3));
    for (const char* key : {"ESC", "UP", "DOWN", "LEFT", "q", "ENTER", "L"}) {
        SCOPED_TRACE(key);
        auto r = run(to_chart(3) + "key L\nwait 2\nkey " + key + "\nwait 2\n");
        ASSERT_TRUE(on_chart_screen(*r));
        EXPECT_EQ(r->app->relief.chart_number, 3);
        EXPECT_EQ(r->app->relief.ticker_text, build_ticker(chart_of(3)));
        EXPECT_TRUE(r->machine->screen.memory() == before->machine->screen.memory());
    }
}

// Without a world map the chart screen comes back, naming the file in the command frame
// for about a second before the command line returns.
TEST(ChartMap, AMissingWorldMapIsNamedInTheCommandFrame) {
    auto normal = run(to_chart(2), false);
    auto shown = run(to_chart(2) + "key L\nwait 0.6\n", false);
    ASSERT_TRUE(shown->machine->screen.mode() == 2);
    EXPECT_FALSE(shown->machine->screen.memory() == normal->machine->screen.memory());
    // The message's line sits where the command line does: draw it the same way to compare.
    CountingMeter meter;
    Screen line(meter, ".");
    line.set_screen_mode(2);
    line.print_text("FALTA O FICHEIRO MUNDO.PIC"_cp, end_line);
    const Block text = line.capture_block(0, 0, 400, 6);
    EXPECT_TRUE(block_at(shown->machine->screen, 208, 185, text));

    auto back = run(to_chart(2) + "key L\nwait 2\n", false);
    EXPECT_TRUE(on_chart_screen(*back));
    EXPECT_EQ(back->app->relief.chart_number, 2);
    EXPECT_TRUE(back->machine->screen.memory() == normal->machine->screen.memory());
}

}  // namespace
}  // namespace ondefica
