// The main menu: its moves as pure functions, then the whole menu driven by scripts from
// the title onwards.
#include <gtest/gtest.h>

#include <stdlib.h>
#include "support/test_support.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "launch/headless_run.h"
#include "machine/screen_text.h"
#include "program/menu/menu_rules.h"
#include "program/menu/menu_screens.h"
#include "program/tables/captions.h"
#include "program/tables/place_catalogue.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;

// ---- the pure moves

TEST(MenuMove, SteppingDownScrollsFromOptionFiveAndUpOnlyAboveTheWindow) {
    // Window tops along a walk from option 1 to 9 and along the walk back.
    const int down_tops[10] = {0, 1, 1, 1, 1, 2, 3, 4, 5, 6};
    const int up_tops[10] = {0, 1, 2, 3, 4, 5, 6, 6, 6, 6};
    MenuPosition p{1, 1};
    for (int c = 2; c <= 9; ++c) {
        p = menu_move(p, true);
        EXPECT_EQ(p, (MenuPosition{c, down_tops[c]})) << "down to " << c;
    }
    EXPECT_EQ(menu_move(p, true), (MenuPosition{9, 6})) << "down on option 9";
    for (int c = 8; c >= 1; --c) {
        p = menu_move(p, false);
        EXPECT_EQ(p, (MenuPosition{c, up_tops[c]})) << "up to " << c;
    }
    EXPECT_EQ(menu_move(p, false), (MenuPosition{1, 1})) << "up on option 1";
}

TEST(MenuMove, EveryPositionMovesOneOptionAndKeepsTheChoiceInTheWindow) {
    for (int top = 1; top <= 6; ++top) {
        for (int choice = top; choice <= top + 3; ++choice) {
            for (const bool down : {true, false}) {
                const MenuPosition from{choice, top};
                const MenuPosition to = menu_move(from, down);
                const int wanted =
                    down ? (choice == 9 ? 9 : choice + 1) : (choice == 1 ? 1 : choice - 1);
                const bool inside = wanted >= top && wanted <= top + 3;
                const int wanted_top = inside ? top : (down ? top + 1 : top - 1);
                EXPECT_EQ(to, (MenuPosition{wanted, wanted_top}))
                    << "from option " << choice << ", window " << top << (down ? ", down" : ", up");
            }
        }
    }
}

TEST(MenuMove, ArrowsWrittenForEachOption) {
    const MenuArrows expected[10] = {MenuArrows::down_blank_up, MenuArrows::down_blank_up,
                                     MenuArrows::down,          MenuArrows::down,
                                     MenuArrows::down,          MenuArrows::up_and_down,
                                     MenuArrows::up_and_down,   MenuArrows::up_and_down,
                                     MenuArrows::up_and_down,   MenuArrows::blank_down};
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(menu_arrows(c), expected[c]) << "option " << c;
}

// ---- the menu on screen

const std::array<std::string_view, 10>& names = expected_menu_names;

constexpr char up_arrow = 24;
constexpr char down_arrow = 25;

std::string padded(std::string_view name, std::size_t width) {
    std::string s(name);
    s.resize(width, ' ');
    return s;
}

// The title's key pressed at once, the title drawn (about 3.3 s) and the banner after it
// (about 1.5 s; keys pressed meanwhile are read and dropped), then the lines given.
std::string from_menu(const std::string& lines) {
    return "key SPACE\nwait 7\n" + lines;
}

std::string steps(int downs, int ups) {
    std::string s;
    for (int i = 0; i < downs; ++i) s += "key DOWN\nwait 0.3\n";
    for (int i = 0; i < ups; ++i) s += "key UP\nwait 0.3\n";
    return s;
}

std::unique_ptr<HeadlessRun> run(const std::string& script,
                                 const std::string& data = ONDEFICA_BUILD_DATA_DIR) {
    HeadlessRunOptions o;
    o.data_folder = data;
    auto r = run_headless_script(script, o);
    if (!r->error.empty()) throw std::runtime_error(r->error);
    return r;
}

// The window's four names, the selection frame, the icon and the arrows as they must be.
struct MenuLook {
    int choice;
    int top;
    char up;    // the cell at row 15, column 37
    char down;  // the cell at row 21, column 37
};

void expect_names(const Screen& s, int top) {
    for (int i = 0; i < 4; ++i) {
        const int row = 15 + 2 * i;
        EXPECT_EQ(cell_text(s, row, 18, 18), padded(names[static_cast<std::size_t>(top + i)], 18))
            << "row " << row;
    }
}

void expect_frame(const Screen& s, int choice, int top) {
    const int fy = (choice - top) * 16 + 108;
    int off = 0;
    for (int x = 133; x <= 282; ++x) {
        off += s.pixel(x, fy) != 2;
        off += s.pixel(x, fy + 14) != 2;
    }
    for (int y = fy; y <= fy + 14; ++y) off += (s.pixel(133, y) != 2) + (s.pixel(282, y) != 2);
    EXPECT_EQ(off, 0) << "frame at y " << fy;
    EXPECT_EQ(s.pixel(132, fy), 0);
    EXPECT_EQ(s.pixel(283, fy), 0);
    // The other three places of the frame hold no trace of it.
    for (int slot = 0; slot < 4; ++slot) {
        if (slot == choice - top) continue;
        const int y0 = slot * 16 + 108;
        int left = 0;
        for (int x = 133; x <= 282; ++x) left += (s.pixel(x, y0) != 0) + (s.pixel(x, y0 + 14) != 0);
        for (int y = y0; y <= y0 + 14; ++y) left += (s.pixel(133, y) != 0) + (s.pixel(282, y) != 0);
        EXPECT_EQ(left, 0) << "frame remains at y " << y0;
    }
}

// The icon area holds exactly the option's icon over the icon frame's colour-1 right edge
// (x = 98), which the widest icon reaches over.
void expect_icon(const Screen& s, const ProgramState& st, int choice) {
    const Block& icon = st.menu_icons[static_cast<std::size_t>(choice)];
    ASSERT_GT(icon.height, 0);
    int wrong = 0;
    for (int r = 0; r < icon.height; ++r) {
        for (int i = 0; i < icon.width_bits / 2; ++i) {
            const int bit = 2 * i;
            const int v = (icon.rows[icon.row_bytes() * r + bit / 8] >> (6 - bit % 8)) & 3;
            const int x = 45 + i;
            const int under = x == 98 ? 1 : 0;
            wrong += s.pixel(x, 108 + r) != (v ^ under);
        }
    }
    EXPECT_EQ(wrong, 0) << "icon of option " << choice;
}

void expect_menu(const HeadlessRun& r, const MenuLook& look) {
    const Screen& s = r.machine->screen;
    ASSERT_EQ(s.mode(), 1);
    EXPECT_EQ(r.app->state.menu_choice, look.choice);
    EXPECT_EQ(r.app->state.menu_window_top, look.top);
    expect_names(s, look.top);
    expect_frame(s, look.choice, look.top);
    expect_icon(s, r.app->state, look.choice);
    EXPECT_EQ(cell_character(s, 15, 37), static_cast<std::uint8_t>(look.up)) << "up arrow";
    EXPECT_EQ(cell_character(s, 21, 37), static_cast<std::uint8_t>(look.down)) << "down arrow";
}

// How many pixels of (x1..x2, y1..y2) differ between two screens.
int differences(const Screen& a, const Screen& b, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(MainMenu, SteppingDownToNineAndBackMovesNamesFrameIconAndArrows) {
    // After k steps: down from 1 to 9, then up to 1. The up arrow written at option 5 stays
    // on the way back up until option 1 blanks it.
    const MenuLook walk[] = {
        {1, 1, ' ', down_arrow},      {2, 1, ' ', down_arrow},      {3, 1, ' ', down_arrow},
        {4, 1, ' ', down_arrow},      {5, 2, up_arrow, down_arrow}, {6, 3, up_arrow, down_arrow},
        {7, 4, up_arrow, down_arrow}, {8, 5, up_arrow, down_arrow}, {9, 6, up_arrow, ' '},
        {8, 6, up_arrow, down_arrow}, {7, 6, up_arrow, down_arrow}, {6, 6, up_arrow, down_arrow},
        {5, 5, up_arrow, down_arrow}, {4, 4, up_arrow, down_arrow}, {3, 3, up_arrow, down_arrow},
        {2, 2, up_arrow, down_arrow}, {1, 1, ' ', down_arrow},
    };
    for (int k = 0; k < static_cast<int>(std::size(walk)); ++k) {
        SCOPED_TRACE("after " + std::to_string(k) + " steps");
        const auto r = run(from_menu(k <= 8 ? steps(k, 0) : steps(8, k - 8)));
        expect_menu(*r, walk[k]);
    }
}

TEST(MainMenu, DownOnNineAndUpOnOneChangeNothing) {
    struct Case {
        const char* name;
        int downs, ups;
        const char* extra;
    } cases[] = {{"up on option 1", 0, 0, "key UP\nwait 0.3\nkey UP\nwait 0.3\n"},
                 {"down on option 9", 8, 0, "key DOWN\nwait 0.3\nkey DOWN\nwait 0.3\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = run(from_menu(steps(c.downs, c.ups)));
        const auto after = run(from_menu(steps(c.downs, c.ups) + c.extra));
        EXPECT_EQ(after->machine->screen.memory(), before->machine->screen.memory());
        EXPECT_EQ(after->app->state.menu_choice, before->app->state.menu_choice);
        EXPECT_EQ(after->app->state.menu_window_top, before->app->state.menu_window_top);
    }
}

TEST(MainMenu, TheIconAreaIsRestoredWhenEveryIconHasBeenPutOnAndTakenOff) {
    const auto first = run(from_menu(""));
    const auto walked = run(from_menu(steps(8, 8)));
    const Screen& a = first->machine->screen;
    const Screen& b = walked->machine->screen;
    EXPECT_EQ(differences(a, b, 40, 100, 110, 175), 0);
    EXPECT_EQ(a.memory(), b.memory()) << "the whole menu is as it first was";
}

TEST(MainMenu, TheBannerEnlargesTheShortCaptionsTitle) {
    const auto r = run(from_menu(""));
    const Screen& s = r->machine->screen;
    // The caption as the first entry writes it, to read its lit pixels from.
    CountingMeter meter;
    Screen caption(meter, "");
    caption.set_screen_mode(1);
    caption.locate(23, 21);
    caption.print_text(short_title_caption, end_line);
    // Each lit pixel (x 224..309, y 176..182) is a 4x5 outline in colour 0 whose bottom
    // left corner is (3x - 643, 6y - 1035); no other pixel of the white field is dark.
    std::vector<bool> outline(320 * 77, false);
    int cells_drawn = 0;
    for (int y = 176; y <= 182; ++y) {
        for (int x = 224; x <= 309; ++x) {
            if (caption.pixel(x, y) == 0) continue;
            ++cells_drawn;
            const int cx = 3 * x - 643;
            const int cy = 6 * y - 1035;
            for (int dy = -4; dy <= 0; ++dy)
                for (int dx = 0; dx <= 3; ++dx)
                    if (dy == -4 || dy == 0 || dx == 0 || dx == 3)
                        outline[static_cast<std::size_t>((cy + dy) * 320 + cx + dx)] = true;
        }
    }
    ASSERT_GT(cells_drawn, 100);
    int wrong = 0;
    for (int y = 2; y <= 74; ++y) {
        for (int x = 2; x <= 317; ++x) {
            const bool dark = outline[static_cast<std::size_t>(y * 320 + x)];
            if (dark) {
                EXPECT_TRUE(x >= 29 && x <= 287 && y >= 17 && y <= 57) << x << "," << y;
            }
            wrong += s.pixel(x, y) != (dark ? 0 : 3);
        }
    }
    EXPECT_EQ(wrong, 0);
    // Its cyan outline, the black ring inside it, and the black row below the banner.
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(s.pixel(x, 0), 1);
        EXPECT_EQ(s.pixel(x, 76), 1);
        EXPECT_EQ(s.pixel(x, 77), 0);
    }
    for (int y = 1; y <= 75; ++y) {
        EXPECT_EQ(s.pixel(0, y), 1);
        EXPECT_EQ(s.pixel(319, y), 1);
        EXPECT_EQ(s.pixel(1, y), 0);
        EXPECT_EQ(s.pixel(318, y), 0);
    }
    // The panel: outer and inner frames white, the ring between them cyan, the icon frame
    // cyan.
    EXPECT_EQ(s.pixel(160, 78), 3);
    EXPECT_EQ(s.pixel(4, 140), 1);
    EXPECT_EQ(s.pixel(160, 82), 1);
    EXPECT_EQ(s.pixel(8, 140), 3);
    EXPECT_EQ(s.pixel(311, 140), 3);
    EXPECT_EQ(s.pixel(43, 140), 1);
    EXPECT_EQ(s.pixel(70, 106), 1);
    EXPECT_EQ(s.pixel(70, 170), 1);
    // Columns 20 to 38; 39 holds the inner frame.
    EXPECT_EQ(cell_text(s, 23, 20, 19), std::string(19, ' ')) << "the caption is gone";
}

TEST(MainMenu, CursorKeysPressedWhileTheBannerIsDrawnAreNoSteps) {
    const auto r = run("wait 3.6\nkey SPACE\nwait 0.5\nkey DOWN\nwait 0.3\nkey DOWN\nwait 3\n");
    ASSERT_EQ(r->machine->screen.mode(), 1);
    EXPECT_EQ(r->app->state.menu_choice, 1);
    expect_menu(*r, {1, 1, ' ', down_arrow});
}

TEST(MainMenu, KeysOtherThanEnterDoNothing) {
    const auto first = run(from_menu(""));
    for (const char* key : {"ESC", "a", "Z", "l", "SPACE", "TAB", "BACKSPACE", "F1", "F10", "LEFT",
                            "RIGHT", "HOME", "PGDN", "9", "#"}) {
        SCOPED_TRACE(key);
        const auto r = run(from_menu(std::string("key ") + key + "\nwait 0.5\n"));
        EXPECT_FALSE(r->exited);
        EXPECT_EQ(r->machine->screen.memory(), first->machine->screen.memory());
        EXPECT_EQ(r->app->state.menu_choice, 1);
        EXPECT_EQ(r->machine->devices.keys_waiting(), 0u) << "the menu reads and drops it";
    }
}

TEST(MainMenu, TheHintStripLiesAtHalfWidthOverTheBottomOfThePanel) {
    const auto r = run(from_menu(""));
    const Screen& s = r->machine->screen;
    const Block& hint = r->app->state.hint_strip;
    ASSERT_EQ(hint.width_bits, 239);
    ASSERT_EQ(hint.height, 9);
    // Each pair of the strip's bits is one pixel from x = 97: 119 whole pairs.
    int wrong = 0;
    int lit = 0;
    for (int row = 0; row < 9; ++row) {
        for (int i = 0; i < 119; ++i) {
            const int bit = 2 * i;
            const int v = (hint.rows[hint.row_bytes() * row + bit / 8] >> (6 - bit % 8)) & 3;
            wrong += s.pixel(97 + i, 190 + row) != v;
            lit += v != 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, 100) << "the hint's letters show";
    // Beside the strip the panel's bottom is whole: inner frame, ring, outer frame.
    for (const int x : {96, 216}) {
        EXPECT_EQ(s.pixel(x, 190), 3) << x;
        for (int y = 191; y <= 197; ++y) EXPECT_EQ(s.pixel(x, y), 1) << x << "," << y;
        EXPECT_EQ(s.pixel(x, 198), 3) << x;
    }
}

// What the screen of each option shows first.
void expect_screen_of(const HeadlessRun& r, int option) {
    const Screen& s = r.machine->screen;
    ASSERT_EQ(s.mode(), 2) << "option " << option;
    const std::vector<std::string> text = screen_text(s);
    const auto shows = [&](std::string_view what) {
        for (const std::string& row : text)
            if (row.find(what) != std::string::npos) return true;
        return false;
    };
    if (option <= 4) {
        const PlaceRecord& first = place_catalogue[static_cast<std::size_t>(24 * (option - 1))];
        EXPECT_EQ(cell_text(s, 3, 5, static_cast<int>(first.name.size())), std::string(first.name));
        EXPECT_EQ(r.app->topics.selection.selected_entry, 1);
    } else if (option == 5) {
        EXPECT_TRUE(r.machine->devices.key_trap_is_on(event_left)) << "the target moves";
        EXPECT_TRUE(r.machine->devices.key_trap_is_on(event_right));
    } else if (option == 6) {
        EXPECT_TRUE(shows("FOSSAS MARINHAS"));
    } else if (option == 7) {
        EXPECT_TRUE(shows("Q U E S T I O N Á R I O"));
    } else {
        EXPECT_TRUE(shows("I N S T R U Ç Õ E S"));
    }
}

TEST(MainMenu, EnterReachesEachOptionsScreenAndTheMenuComesBackAsItWas) {
    const auto first = run(from_menu(""));
    // Option, window top at it (from stepping down), arrows after the return: the up
    // arrow is absent at options 2 to 4 even with the window scrolled.
    const MenuLook looks[] = {{1, 1, ' ', down_arrow},      {2, 1, ' ', down_arrow},
                              {3, 1, ' ', down_arrow},      {4, 1, ' ', down_arrow},
                              {5, 2, up_arrow, down_arrow}, {6, 3, up_arrow, down_arrow},
                              {7, 4, up_arrow, down_arrow}, {8, 5, up_arrow, down_arrow}};
    for (const MenuLook& look : looks) {
        SCOPED_TRACE("option " + std::to_string(look.choice));
        const std::string to_it = from_menu(steps(look.choice - 1, 0) + "key ENTER\nwait 3\n");
        const auto there = run(to_it);
        expect_screen_of(*there, look.choice);
        const auto back = run(to_it + "key ESC\nwait 2\n");
        expect_menu(*back, look);
        EXPECT_EQ(differences(back->machine->screen, first->machine->screen, 0, 0, 319, 76), 0)
            << "the banner";
        // A second round to the same screen and back changes nothing.
        const auto again = run(to_it + "key ESC\nwait 2\nkey ENTER\nwait 3\nkey ESC\nwait 2\n");
        EXPECT_EQ(again->machine->screen.memory(), back->machine->screen.memory());
    }
    // From the other side: option 4 reached by stepping up from 9 keeps window 4..7, and
    // the return shows no up arrow.
    const auto back = run(from_menu(steps(8, 5) + "key ENTER\nwait 3\nkey ESC\nwait 2\n"));
    expect_menu(*back, {4, 4, ' ', down_arrow});
}

TEST(MainMenu, EnterOnNineEndsTheProgram) {
    const auto r = run(from_menu(steps(8, 0) + "key ENTER\nwait 2\n"));
    EXPECT_TRUE(r->exited);
}

TEST(MainMenu, OptionNineOnAFreshScreenShowsNoArrow) {
    HeadlessRunOptions o;
    o.data_folder = ONDEFICA_BUILD_DATA_DIR;
    o.first = prepared_at<9, 6, menu_start>;
    const auto r = run_headless_script("wait 2\n", o);
    expect_menu(*r, {9, 6, ' ', ' '});
}

// ---- a data folder whose icon picture is missing or damaged

class IconFolder {
  public:
    explicit IconFolder(const std::string& icons) {
        fs::copy_file(fs::path(ONDEFICA_BUILD_DATA_DIR) / "MUNDO.PIC", path_ / "MUNDO.PIC");
        if (!icons.empty()) {
            std::ofstream out(path_ / "ICONES.PIC", std::ios::binary);
            out << icons;
        }
    }
    std::string path() const { return path_.path().string(); }

  private:
    TempFolder path_{"menu"};
};

TEST(MainMenu, AMissingOrDamagedIconPictureGivesBlankIconsAndOneLine) {
    std::string wrong_header(picture_file_size, '\0');
    struct Case {
        const char* name;
        std::string file;  // empty: no file
        std::string line;
    } cases[] = {{"missing", "", "FALTA O FICHEIRO ICONES.PIC"},
                 {"too short", std::string(100, '\x55'), "FICHEIRO DANIFICADO: ICONES.PIC"},
                 {"wrong header", wrong_header, "FICHEIRO DANIFICADO: ICONES.PIC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IconFolder folder(c.file);
        const auto r = run(from_menu(""), folder.path());
        const Screen& s = r->machine->screen;
        ASSERT_EQ(s.mode(), 1);
        EXPECT_EQ(cell_text(s, 23, 3, static_cast<int>(c.line.size()) + 1), c.line + " ");
        for (int k = 1; k <= 9; ++k) {
            const Block& icon = r->app->state.menu_icons[static_cast<std::size_t>(k)];
            EXPECT_GT(icon.height, 0) << k;
            EXPECT_EQ(std::count(icon.rows.begin(), icon.rows.end(), 0),
                      static_cast<long>(icon.rows.size()))
                << "icon " << k << " is blank";
        }
        expect_names(s, 1);
        // The line belongs to the first menu only.
        const auto later =
            run(from_menu(steps(7, 0) + "key ENTER\nwait 2\nkey ESC\nwait 2\n"), folder.path());
        EXPECT_EQ(later->machine->screen.mode(), 1);
        EXPECT_EQ(cell_text(later->machine->screen, 23, 3, 34), std::string(34, ' '));
    }
}

}  // namespace
}  // namespace ondefica
