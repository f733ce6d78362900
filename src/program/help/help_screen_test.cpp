// The instructions pager, entered from the main menu's option 8.
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <string>
#include <vector>

#include "launch/headless_run.h"
#include "machine/cp860.h"
#include "machine/screen_text.h"
#include "program/help/help_screens.h"
#include "program/menu/menu_screens.h"
#include "program/tables/instruction_pages.h"

namespace ondefica {
namespace {

// Into the instructions, then `keys` (one a line) half a second apart.
std::unique_ptr<HeadlessRun> pager(const std::vector<std::string>& keys) {
    // The 2 s let the banner be finished before Enter is pressed, as keys that come earlier are
    // dropped.
    std::string script = "wait 2\nkey ENTER\nwait 1\n";
    for (const std::string& k : keys) script += "key " + k + "\nwait 0.5\n";
    HeadlessRunOptions o;
    o.data_folder = ONDEFICA_BUILD_DATA_DIR;
    // The run begins at the menu with option 8 chosen and window 5 to 8, so a single Enter opens
    // the instructions.
    o.first = prepared_at<8, 5, menu_start>;
    return run_headless_script(script, o);
}

// Page `page` (1..4) on the screen: its nine lines and the numbered key line.
void expect_page(const HeadlessRun& r, int page) {
    const Screen& s = r.machine->screen;
    ASSERT_EQ(s.mode(), 2);
    EXPECT_EQ(r.app->page_number, page);
    for (int i = 0; i < lines_per_page; ++i) {
        const int row = 5 + 2 * i;
        // Nine lines a page: page 3 begins at entry 9 * 2 = 18 of the table.
        std::string line(instruction_page_text[static_cast<std::size_t>(9 * (page - 1) + i)]);
        // Padding to 66 cells makes the comparison fail if the tail of a longer line from the page
        // before is still there.
        line.resize(66, ' ');
        EXPECT_EQ(cell_text(s, row, 8, 66), line) << "page " << page << ", row " << row;
    }
    EXPECT_EQ(cell_text(s, 23, 31, 15), "PRIMA UMA TECLA");
    // The number prints with a blank on each side: the digit falls in column 69 + 8 = 77 and the
    // last blank in 78.
    EXPECT_EQ(cell_text(s, 23, 69, 10), std::string("PÁGINA: "_cp) + std::to_string(page) + " ");
    EXPECT_EQ(cell_character(s, 23, 77), static_cast<std::uint8_t>('0' + page));
    EXPECT_EQ(cell_text(s, 2, 31, 19), std::string("I N S T R U Ç Õ E S"_cp));
}

TEST(Instructions, TheFirstPageShowsWithoutAKey) {
    const auto r = pager({});
    expect_page(*r, 1);
    // Nothing else on row 23 inside the text frame.
    const Screen& s = r->machine->screen;
    EXPECT_EQ(cell_text(s, 23, 3, 28), std::string(28, ' '));
    EXPECT_EQ(cell_text(s, 23, 46, 23), std::string(23, ' '));
    EXPECT_EQ(cell_text(s, 23, 78, 2), "  ");
}

// The page after n keys is n mod 4 + 1: four keys come round to page 1, six give page 3.
TEST(Instructions, EveryKeyButEscTurnsThePageAndTheFifthIsTheFirst) {
    struct Case {
        std::vector<std::string> keys;
        int page;
    } cases[] = {{{"SPACE"}, 2},
                 {{"ENTER", "a"}, 3},
                 {{"UP", "DOWN", "F1"}, 4},
                 {{"LEFT", "RIGHT", "x", "ENTER"}, 1},
                 {{"RIGHT"}, 2},
                 {{"1", "2", "3", "4", "5", "6"}, 3}};
    for (const Case& c : cases) {
        const auto r = pager(c.keys);
        SCOPED_TRACE(std::to_string(c.keys.size()) + " keys, first " + c.keys.front());
        expect_page(*r, c.page);
    }
}

TEST(Instructions, PageFourLeavesRowsElevenToTwentyOneBlank) {
    const auto r = pager({"SPACE", "SPACE", "SPACE"});
    expect_page(*r, 4);
    const Screen& s = r->machine->screen;
    // Within the text frame, rows 11 to 22 (pixel rows 80..175) hold nothing.
    int lit = 0;
    // Row 11 starts at y = (11 - 1) * 8 = 80, and x from 9 to 631 stays between the frame's sides
    // at 8 and 632.
    for (int y = 80; y <= 175; ++y)
        for (int x = 9; x <= 631; ++x) lit += s.pixel(x, y) != 0;
    EXPECT_EQ(lit, 0);
}

TEST(Instructions, EscOnAnyPageGoesBackToTheMenuAtOnce) {
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // page - 1 keys reach the page; for page 1 the list ends up holding Esc alone.
        std::vector<std::string> keys(static_cast<std::size_t>(page - 1), "SPACE");
        keys.push_back("ESC");
        const auto r = pager(keys);
        const Screen& s = r->machine->screen;
        ASSERT_EQ(s.mode(), 1);
        // Esc jumps out of wait_key_or_menu, so the increment for the next page is not reached.
        EXPECT_EQ(r->app->page_number, page) << "no page was turned on the way out";
        EXPECT_EQ(r->app->state.menu_choice, 8);
        EXPECT_EQ(r->app->state.menu_window_top, 5);
        // Option 8 is the fourth name of window 5 to 8, hence row 15 + 2 * 3 = 21.
        EXPECT_EQ(cell_text(s, 21, 18, 10), "INSTRUCOES");
    }
}

}  // namespace
}  // namespace ondefica
