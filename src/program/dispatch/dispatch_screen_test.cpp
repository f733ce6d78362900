// Start-up's preparations, the dispatch and the closing curtain.
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <array>
#include <string>

#include "launch/headless_run.h"
#include "machine/cp860.h"
#include "machine/screen_text.h"
#include "program/dispatch/dispatch_screens.h"
#include "program/menu/menu_screens.h"

namespace ondefica {
namespace {

// The state start-up leaves, over the real data folder.
struct Prepared {
    // The order matters: each member is built from the one before it, and they are destroyed in
    // reverse, so App's destructor can still reach the machine's devices.
    SilentHost host;
    Machine machine{host, ONDEFICA_BUILD_DATA_DIR};
    App app{machine};
    Prepared() { prepare_program(app); }
};

TEST(StartUp, CopiesTheNineOptionNames) {
    const Prepared p;
    for (std::size_t k = 1; k <= 9; ++k)
        EXPECT_EQ(p.app.state.menu_names[k], expected_menu_names[k]) << k;
}

TEST(StartUp, TheTwoStripsHaveTheirSizesAndHoldTheirLines) {
    const Prepared p;
    const Block& command = p.app.state.command_strip;
    const Block& hint = p.app.state.hint_strip;
    EXPECT_EQ(command.width_bits, 401);
    EXPECT_EQ(command.height, 7);
    // The stored size is whole bytes per row times the rows, plus four: 401 bits take 51 bytes,
    // and 51 * 7 + 4 = 361. For the hint strip, 30 * 9 + 4 = 274.
    EXPECT_EQ(command.stored_size(), 361u);
    EXPECT_EQ(hint.width_bits, 239);
    EXPECT_EQ(hint.height, 9);
    EXPECT_EQ(hint.stored_size(), 274u);

    // Put back where they were captured, the strips read as their lines again.
    CountingMeter meter;
    // A second screen with nothing on it, so whatever is read back below can only have come from
    // the strips.
    Screen s(meter, "");
    s.set_screen_mode(2);
    s.place_block(0, 0, command, PLACE_COPY);
    s.place_block(0, 8, hint, PLACE_COPY);
    // The strip keeps seven of the eight pixel rows: only the cedilla, on the eighth, is
    // cut off, so the Ç no longer reads as a character.
    std::string command_line("L - LOCALIZAÇÃO GEOGRÁFICA    ESC - MENU PRINCIPAL "_cp);
    // Each character is one byte here, so index 12 is the Ç, counting from the L at 0.
    command_line[12] = '?';
    EXPECT_EQ(cell_text(s, 1, 1, 51), command_line);
    Screen printed(meter, "");
    printed.set_screen_mode(2);
    printed.print_text("L - LOCALIZAÇÃO GEOGRÁFICA    ESC - MENU PRINCIPAL"_cp, end_line);
    // The cell text cannot vouch for the cut Ç, so the seven kept rows are also compared pixel by
    // pixel with a fresh print of the line.
    int differ = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 640; ++x) differ += s.pixel(x, y) != printed.pixel(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(cell_text(s, 2, 1, 30), std::string(" Usar \x18 \x19 do teclado numérico "_cp));
    // The text ends at x = 399 and 231: the columns after it and the ninth row are blank.
    for (int y = 0; y < 7; ++y) EXPECT_EQ(s.pixel(400, y), 0);
    for (int x = 0; x < 239; ++x) EXPECT_EQ(s.pixel(x, 16), 0);
    int lit = 0;
    for (int y = 8; y < 16; ++y)
        for (int x = 232; x < 239; ++x) lit += s.pixel(x, y);
    EXPECT_EQ(lit, 0);
}

TEST(StartUp, TheNineIconsHaveTheSizesOfTheirRectangles) {
    const Prepared p;
    // Widths are in pixels and slot 0 is a filler, so that k is the option number. Mode 1 has two
    // bits per pixel: 52 pixels are 104 bits or 13 bytes a row, and 13 * 61 + 4 = 797.
    struct Icon {
        int width, height;
        std::size_t stored;
    } const icons[10] = {{0, 0, 0},     {52, 61, 797}, {52, 61, 797}, {52, 61, 797}, {58, 61, 919},
                         {52, 60, 784}, {52, 60, 784}, {52, 60, 784}, {53, 60, 844}, {54, 60, 844}};
    for (std::size_t k = 1; k <= 9; ++k) {
        const Block& b = p.app.state.menu_icons[k];
        EXPECT_EQ(b.width_bits, 2 * icons[k].width) << "icon " << k;
        EXPECT_EQ(b.height, icons[k].height) << "icon " << k;
        EXPECT_EQ(b.stored_size(), icons[k].stored) << "icon " << k;
        EXPECT_LE(b.stored_size(), 924u) << "fits its buffer";
    }
}

TEST(StartUp, EachIconComesFromItsRectangleOfTheIconPicture) {
    const Prepared p;
    CountingMeter meter;
    Screen picture(meter, ONDEFICA_BUILD_DATA_DIR);
    picture.set_screen_mode(1);
    ASSERT_EQ(picture.load_picture("ICONES.PIC"), PictureError::none);
    // The corners are written out here instead of being read from icon_rects, so a changed table
    // entry shows up as wrong pixels.
    const int left[10] = {0, 0, 53, 105, 158, 0, 53, 105, 157, 210};
    const int top[10] = {0, 0, 0, 0, 0, 61, 61, 61, 61, 61};
    for (std::size_t k = 1; k <= 9; ++k) {
        const Block& b = p.app.state.menu_icons[k];
        int wrong = 0;
        int lit = 0;
        for (int r = 0; r < b.height; ++r) {
            for (int i = 0; i < b.width_bits / 2; ++i) {
                // Four pixels share a byte, the leftmost in the top two bits. Pixel 5 of a row is
                // in byte 1, shifted down by 4.
                const int v = (b.rows[b.row_bytes() * r + i / 4] >> (6 - 2 * (i % 4))) & 3;
                wrong += v != picture.pixel(left[k] + i, top[k] + r);
                lit += v != 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "icon " << k;
        // A block taken from an all-black area could match the picture without a wrong pixel, so
        // some pixel must be lit as well.
        EXPECT_GT(lit, 0) << "icon " << k << " is drawn";
    }
}

// ---- the dispatch and the curtain

// The menu with option `start_choice` shown on a fresh screen.
int start_choice = 1;
// An Entry is a plain function pointer and cannot carry captured values, so the choice and window
// top reach menu_at_start_choice through these two variables.
int start_top = 1;
// Stands in for start_up as the first entry: the same preparation, but straight to the menu
// without the title.
void menu_at_start_choice(App& app) {
    prepare_program(app);
    app.state.menu_choice = start_choice;
    app.state.menu_window_top = start_top;
    go_to(menu_start);
}

// `top` must keep `choice` inside the menu's window of four options, so choice - top lies in 0..3:
// option 9 goes with top 6, option 6 with top 3.
std::unique_ptr<HeadlessRun> run_from_menu(int choice, int top, const std::string& script) {
    start_choice = choice;
    start_top = top;
    HeadlessRunOptions o;
    o.data_folder = ONDEFICA_BUILD_DATA_DIR;
    o.first = menu_at_start_choice;
    return run_headless_script(script, o);
}

TEST(ClosingCurtain, LeavesEveryPixelBlackAndEndsTheRun) {
    const auto r = run_from_menu(9, 6, "wait 2\nkey ENTER\nwait 2\n");
    EXPECT_TRUE(r->exited);
    const Screen& s = r->machine->screen;
    EXPECT_EQ(s.mode(), 1);
    int lit = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) lit += s.pixel(x, y) != 0;
    EXPECT_EQ(lit, 0);
}

TEST(ClosingCurtain, ClosesInFromBothEdges) {
    // Stopped half-way, the black columns lie at the two edges and the middle still shows
    // the menu.
    const auto r = run_from_menu(9, 6, "wait 2\nkey ENTER\nwait 0.25\n");
    ASSERT_FALSE(r->exited) << "the curtain takes some time";
    const Screen& s = r->machine->screen;
    const auto black_column = [&](int x) {
        for (int y = 0; y < 200; ++y)
            if (s.pixel(x, y) != 0) return false;
        return true;
    };
    // Counts the black columns from the left edge; `right` below ends on the first column from the
    // right that still shows something.
    int left = 0;
    while (left < 320 && black_column(left)) ++left;
    int right = 319;
    while (right >= 0 && black_column(right)) --right;
    ASSERT_GT(left, 0);
    ASSERT_LT(left, 160);
    // After 40 full steps the left lines have covered 0..39, which is 40 columns, but the right
    // ones 320..281, of which only 39 are on the screen.
    EXPECT_EQ(319 - right, left - 1) << "the right line starts off the screen at x = 320";
    EXPECT_FALSE(black_column(160));
}

TEST(ClosingCurtain, ScriptsExpectingTheEndPassOnlyWhenTheProgramHasEnded) {
    // The first script sees the curtain through to the exit. The second opens the instructions and
    // the third never presses Enter, so their programs are still running at expect-exit and the
    // status is 1.
    struct Case {
        int choice, top;
        std::string script;
        int status;
    } cases[] = {{9, 6, "wait 2\nkey ENTER\nwait 2\nexpect-exit\n", 0},
                 {8, 5, "wait 2\nkey ENTER\nwait 2\nexpect-exit\nwait 1\n", 1},
                 {9, 6, "wait 2\nexpect-exit\nwait 1\n", 1}};
    for (const Case& c : cases) {
        const auto r = run_from_menu(c.choice, c.top, c.script);
        EXPECT_EQ(r->status, c.status) << c.script;
    }
}

TEST(Dispatch, TopicOptionsAlwaysStartTheChooserOnEntryOne) {
    for (int option = 1; option <= 4; ++option) {
        SCOPED_TRACE("option " + std::to_string(option));
        // Into the chooser, the selection moved on, out to the menu.
        const std::string visit =
            "wait 2\nkey ENTER\nwait 2\nkey RIGHT\nwait 0.5\nkey DOWN\nwait 0.5\n";
        // This first run is the control: unless the keys really move the selection, finding entry
        // 1 after the second visit would prove nothing about the reset.
        const auto moved = run_from_menu(option, 1, visit);
        ASSERT_EQ(moved->machine->screen.mode(), 2);
        const TopicSelection& m = moved->app->topics.selection;
        ASSERT_NE(m.selected_entry, 1) << "the chooser's keys move the selection";
        // The menu keeps its choice across the visit, so the second Enter opens the same option
        // again.
        const auto again = run_from_menu(option, 1, visit + "key ESC\nwait 2\nkey ENTER\nwait 2\n");
        // The menu waits in mode 1 and the chooser in mode 2, so this shows that the run did not
        // end on the menu.
        ASSERT_EQ(again->machine->screen.mode(), 2);
        EXPECT_EQ(again->app->state.menu_choice, option);
        const TopicSelection& t = again->app->topics.selection;
        EXPECT_EQ(t.selected_entry, 1);
        EXPECT_EQ(t.frame_x, 28);
        EXPECT_EQ(t.frame_y, 12);
        // The chooser keeps the topic file open while it waits, so the second visit must have
        // opened it again.
        EXPECT_TRUE(again->machine->devices.record_file_open());
    }
}

TEST(Dispatch, TheChartsStartAtChartOne) {
    const std::string visit = "wait 2\nkey ENTER\nwait 3\nkey DOWN\nwait 1\nkey DOWN\nwait 1\n";
    // As with the chooser, a first run proves that the keys leave chart 1 before the second run
    // checks that dispatch goes back to it.
    const auto moved = run_from_menu(6, 3, visit);
    ASSERT_NE(moved->app->relief.chart_number, 1) << "the chart screen's keys change the chart";
    const auto again = run_from_menu(6, 3, visit + "key ESC\nwait 2\nkey ENTER\nwait 3\n");
    EXPECT_EQ(again->app->relief.chart_number, 1);
    EXPECT_EQ(again->machine->screen.mode(), 2);
}

}  // namespace
}  // namespace ondefica
