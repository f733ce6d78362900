#include "program/search/search_rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "launch/headless_run.h"
#include "machine/cp860.h"
#include "machine/screen_text.h"
#include "program/search/search_screens.h"
#include "support/test_support.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;

// The fixture world map: a fixed noise of pixels, so that any area saved and put back in
// the wrong place, or not put back, shows up in a comparison of display memory.
int map_pixel(int x, int y) {
    return noise_pixel(x, y);
}

DisplayMemory fixture_map() {
    return mode2_picture(map_pixel);
}

// A data folder with the fixture map in place of the world map; "missing" leaves the map
// out, "damaged" writes a short file.
struct DataFolder : TestDataFolder {
    explicit DataFolder(const std::string& world) : TestDataFolder("search", {"MUNDO.PIC"}) {
        if (world == "fixture") {
            EXPECT_TRUE(write_picture("MUNDO.PIC", fixture_map()));
        } else if (world == "damaged") {
            EXPECT_TRUE(write_text("MUNDO.PIC", "not a picture"));
        }
    }
};

const std::string& fixture_folder() {
    static const DataFolder folder("fixture");
    static const std::string path = folder.path();
    return path;
}

// From start-up to the search: the title, the banner, four steps down, Enter.
const std::string to_search =
    "wait 6\nkey SPACE\nwait 4\nkey DOWN\nwait 0.3\nkey DOWN\nwait 0.3\nkey DOWN\nwait 0.3\n"
    "key DOWN\nwait 0.3\nkey ENTER\nwait 2\n";

std::unique_ptr<HeadlessRun> run_from_start(const std::string& script) {
    HeadlessRunOptions o;
    o.data_folder = fixture_folder();
    auto run = run_headless_script(to_search + script, o);
    EXPECT_EQ(run->error, "");
    return run;
}

// The search entered with its target put first at `start_corner` instead of the corner.
TargetCorner start_corner{0, 0};

void search_from_start_corner(App& app) {
    try {
        search_start(app);
    } catch (const GoTo& go) {
        if (go.entry == search_moves) {
            app.search.target_x = start_corner.x;
            app.search.target_y = start_corner.y;
        }
        throw;
    }
}

std::unique_ptr<HeadlessRun> run_at(TargetCorner corner, const std::string& script) {
    start_corner = corner;
    HeadlessRunOptions o;
    o.data_folder = fixture_folder();
    o.first = search_from_start_corner;
    auto run = run_headless_script(script, o);
    EXPECT_EQ(run->error, "");
    return run;
}

// The panel's rows 3 to 18 as text, from the list column, up to the last written row.
std::vector<std::string> panel_rows(const HeadlessRun& run) {
    std::vector<std::string> rows;
    for (int row = 3; row <= 18; ++row)
        rows.push_back(screen_cells(run.machine->screen, row, run.app->search.list_column, 23));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

bool in_menu(const HeadlessRun& run) {
    const Devices& d = run.machine->devices;
    return run.machine->screen.mode() == 1 && d.key_trap_is_on(event_up) &&
           d.key_trap_is_on(event_down) && !d.key_trap_is_on(event_left) &&
           !d.key_trap_is_on(event_right);
}

std::string repeat(const std::string& key, int times) {
    std::string script;
    for (int i = 0; i < times; ++i) script += "key " + key + "\nwait 0.3\n";
    return script;
}

// What the screen holds with the target at (tx, ty) and nothing else drawn: the map, whose
// top-left 21x11 outline was cleared when the target pattern was made, with the pattern
// (that outline lit over the map's own corner) inverting it wherever its bits are set.
DisplayMemory map_with_target(int tx, int ty) {
    CountingMeter meter;
    Screen model(meter, ".");
    model.set_screen_mode(2);
    model.memory() = fixture_map();
    const auto on_outline = [](int i, int j) { return i == 0 || i == 20 || j == 0 || j == 10; };
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 20; ++i)
            if (on_outline(i, j)) model.set_pixel(i, j, 0);
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 20; ++i) {
            const int pattern = on_outline(i, j) ? 1 : map_pixel(i, j);
            model.set_pixel(tx + i, ty + j, model.pixel(tx + i, ty + j) ^ pattern);
        }
    return model.memory();
}

// ---- the pure parts

TEST(ClampTarget, ClampsEachCoordinateIntoTheReachableRange) {
    struct Case {
        TargetCorner in, out;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},      {{-10, 0}, {0, 0}},       {{-8, -6}, {0, 0}},
        {{622, 0}, {612, 0}},  {{612, 180}, {612, 180}}, {{0, 186}, {0, 180}},
        {{700, -6}, {612, 0}}, {{-10, 186}, {0, 180}},   {{311, 97}, {311, 97}},
    };
    for (const Case& c : cases) EXPECT_EQ(clamp_target(c.in), c.out) << c.in.x << "," << c.in.y;
}

// Stepping 10 across and clamping after each step shifts the grid at the right edge.
TEST(ClampTarget, StepsFollowTheShiftedGridBackToTheEdges) {
    std::vector<int> expected;
    for (int x = 10; x <= 610; x += 10) expected.push_back(x);
    expected.push_back(612);
    expected.push_back(612);
    for (int x = 602; x >= 2; x -= 10) expected.push_back(x);
    expected.push_back(0);
    expected.push_back(0);
    std::vector<int> walked;
    TargetCorner t{0, 0};
    for (int i = 0; i < 63; ++i) walked.push_back((t = clamp_target({t.x + 10, t.y})).x);
    for (int i = 0; i < 63; ++i) walked.push_back((t = clamp_target({t.x - 10, t.y})).x);
    EXPECT_EQ(walked, expected);

    std::vector<int> rows;
    for (int i = 0; i < 31; ++i) rows.push_back((t = clamp_target({t.x, t.y + 6})).y);
    rows.push_back((t = clamp_target({t.x, t.y - 6})).y);
    std::vector<int> expected_rows;
    for (int y = 6; y <= 180; y += 6) expected_rows.push_back(y);
    expected_rows.push_back(180);
    expected_rows.push_back(174);
    EXPECT_EQ(rows, expected_rows);
}

TEST(InsideTarget, OnlyPointsStrictlyInsideTheOutlineAreHits) {
    const TargetCorner t{100, 60};
    struct Case {
        int sx, sy;
        bool hit;
    };
    const Case cases[] = {
        {100, 65, false}, {120, 65, false}, {110, 60, false}, {110, 70, false},  // the edges
        {100, 60, false}, {120, 70, false}, {100, 70, false}, {120, 60, false},  // corners
        {101, 65, true},  {119, 65, true},  {110, 61, true},  {110, 69, true},   // just in
        {101, 61, true},  {119, 69, true},  {99, 65, false},  {121, 65, false},
        {110, 59, false}, {110, 71, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inside_target(t, c.sx, c.sy), c.hit) << c.sx << "," << c.sy;
}

// ---- the search on the screen

TEST(PlaceSearch, EntryScansAtOnceAndGoesOnScanningWhileNothingIsUnderTheTarget) {
    // Letters typed while the target rests in the empty corner are taken by the scans.
    auto run = run_from_start("type abc\nwait 3\n");
    EXPECT_EQ(run->machine->screen.mode(), 2);
    EXPECT_EQ(run->app->search.placed_x, 0);
    EXPECT_EQ(run->app->search.placed_y, 0);
    EXPECT_EQ(run->app->search.target_moved, 1);
    EXPECT_EQ(run->machine->devices.keys_waiting(), 0u);
    EXPECT_TRUE(run->machine->screen.memory() == map_with_target(0, 0));

    // Seconds later a scan is still running: an Esc leaves at once.
    run = run_from_start("wait 5\nkey ESC\nwait 1\n");
    EXPECT_TRUE(in_menu(*run));
}

// A long walk with every move clamped: the target ends on the shifted grid, and each
// move has put back exactly what lay under the target.
TEST(PlaceSearch, WalkClampsAtTheEdgesAndRestoresTheMapUnderEveryMove) {
    const std::string walk =
        repeat("RIGHT", 63) + repeat("LEFT", 61) + repeat("DOWN", 31) + repeat("UP", 1);
    auto run = run_from_start(walk + "wait 1\n");
    EXPECT_EQ(run->machine->screen.mode(), 2);
    EXPECT_EQ(run->app->search.placed_x, 2);
    EXPECT_EQ(run->app->search.placed_y, 174);
    EXPECT_EQ(run->app->search.target_moved, 1);
    EXPECT_TRUE(run->machine->screen.memory() == map_with_target(2, 174));
}

// With (2,90) the point of PEARL HARBOR, (22,95), lies on the target's right edge; one step
// right puts it inside.
TEST(PlaceSearch, APlaceOnTheOutlineIsNotListedUntilAMoveTakesItInside) {
    auto run = run_at({2, 90}, "wait 3\n");
    EXPECT_EQ(run->app->search.target_moved, 1);
    EXPECT_TRUE(run->machine->screen.memory() == map_with_target(2, 90));

    run = run_at({2, 90}, "wait 3\nkey RIGHT\nwait 1\n");
    EXPECT_EQ(run->app->search.placed_x, 12);
    EXPECT_EQ(run->app->search.target_moved, 0);
    EXPECT_EQ(run->app->search.panel_x, 428);
    EXPECT_EQ(panel_rows(*run), std::vector<std::string>{"PEARL HARBOR"});
}

TEST(PlaceSearch, ThePanelOpensOnTheHalfAwayFromTheTarget) {
    struct Case {
        TargetCorner at;
        int panel_x, column;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{312, 54}, 428, 56, {"O MONTE BRANCO", "O ANJO SORRIDENTE", "O RELÓGIO DO TEMPO"}},
        {{322, 66},
         0,
         3,
         {"A LAGUNA DE VENEZA", "AS GRUTAS DE POSTOJNA", "O DISCÓBOLO DE MÍRON", "A COROA DE FERRO",
          "A CUPULA DE S.PEDRO", "O MOISÉS DE M.ÂNGELO", "A CAPELA SISTINA", "A TORRE DE PISA",
          "A CIDADE DO VATICANO", "A VIA ÁPIA", "AS RUÍNAS DE POMPEIA", "O COLISEU DOS FLÁVIOS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        auto run = run_at(c.at, "wait 1\n");
        const Screen& s = run->machine->screen;
        EXPECT_EQ(run->app->search.panel_x, c.panel_x);
        EXPECT_EQ(run->app->search.list_column, c.column);
        EXPECT_EQ(panel_rows(*run), c.names);
        // The two outlines, the patterned band between them and the clear inside.
        for (const int x : {c.panel_x, c.panel_x + 211, c.panel_x + 8, c.panel_x + 204})
            EXPECT_EQ(s.pixel(x, 75), 1) << x;
        for (const int y : {0, 150, 4, 146}) EXPECT_EQ(s.pixel(c.panel_x + 100, y), 1) << y;
        for (int x = c.panel_x + 1; x <= c.panel_x + 210; ++x) EXPECT_EQ(s.pixel(x, 2), x % 2) << x;
        for (int y = 5; y <= 145; y += 10) EXPECT_EQ(s.pixel(c.panel_x + 200, y), 0) << y;
        // The other half of the screen, the target's, is untouched.
        DisplayMemory expected = map_with_target(c.at.x, c.at.y);
        const int other = c.panel_x == 0 ? 320 : 0;
        for (int y = 0; y < 200; ++y)
            for (int b = other / 8; b < other / 8 + 40; ++b)
                ASSERT_EQ(s.memory()[display_row_offset(y) + static_cast<std::size_t>(b)],
                          expected[display_row_offset(y) + static_cast<std::size_t>(b)])
                    << b << "," << y;
    }
}

TEST(PlaceSearch, PlacesSharingOnePointAreAllListedInCatalogueOrder) {
    // (300,54) holds the eleven rows at world point (155,61) among fifteen, the panel's fill.
    auto run = run_at({300, 54}, "wait 1\n");
    const std::vector<std::string> expected = {
        "O MONTE BRANCO",         "O ESCRIBA SENTADO",      "A VÉNUS DE MILO",
        "O ANJO SORRIDENTE",      "OS LIVROS DE HORAS",     "O RELÓGIO DO TEMPO",
        "O TOURO DE KHORSABAD",   "O PENSADOR DE RODIN",    "A GIOCONDA DE DA VINCI",
        "A IGREJA DE NOTRE-DAME", "O PALÁCIO DE VERSALHES", "A PRAÇA DE L'ÉTOILE",
        "O ARCO DO TRIUNFO",      "O PALÁCIO DO LOUVRE",    "AS CATACUMBAS DE PARIS"};
    EXPECT_EQ(panel_rows(*run), expected);
    EXPECT_EQ(run->app->search.list_row, 18);
}

TEST(PlaceSearch, TheTargetOverPortugalListsFourteenPlacesOnRowsThreeToSixteen) {
    auto run = run_at({280, 72}, "wait 1\n");
    const std::vector<std::string> expected = {
        "A SERRA DA ESTRELA",     "A FÉRTIL LEZÍRIA",       "CONÍMBRIGA",
        "MOSTEIRO DOS JERÓNIMOS", "O MOSTEIRO DA BATALHA",  "A PORTA DO SOL",
        "A TORRE DE BELÉM",       "O CASTELO DE S.JORGE",   "O PALÁCIO DE SINTRA",
        "O CONVENTO DE MAFRA",    "A BATALHA DE TRAFALGAR", "A CIDADE DE ÉVORA",
        "O ROCHEDO DE GIBRALTAR", "UNIVERSIDADE DE COIMBRA"};
    EXPECT_EQ(panel_rows(*run), expected);  // rows 3 to 16, nothing after
    EXPECT_EQ(run->app->search.list_row, 17);
    EXPECT_EQ(run->app->search.panel_x, 428);
}

// The first cursor key, whichever it is, closes the panel: the screen is again what it was
// before the panel opened, and the target has not moved.
TEST(PlaceSearch, TheFirstCursorKeyOnlyClosesThePanelAndPutsTheScreenBack) {
    // PEARL HARBOR is the 84th row, so its scan has not reached it after 0.2 s.
    auto before = run_at({12, 90}, "wait 0.2\n");
    ASSERT_EQ(before->app->search.target_moved, 1);
    ASSERT_TRUE(before->machine->screen.memory() == map_with_target(12, 90));

    for (const char* key : {"UP", "DOWN", "LEFT", "RIGHT"}) {
        SCOPED_TRACE(key);
        auto run = run_at({12, 90}, std::string("wait 1\nkey ") + key + "\nwait 1\n");
        EXPECT_EQ(run->machine->screen.mode(), 2);
        EXPECT_EQ(run->app->search.placed_x, 12);
        EXPECT_EQ(run->app->search.placed_y, 90);
        EXPECT_EQ(run->app->search.target_moved, 0);
        EXPECT_TRUE(run->machine->screen.memory() == before->machine->screen.memory());
    }
    // The next key moves the target.
    auto run = run_at({12, 90}, "wait 1\nkey UP\nwait 1\nkey UP\nwait 1\n");
    EXPECT_EQ(run->app->search.placed_y, 84);
    EXPECT_EQ(run->app->search.target_moved, 1);
    EXPECT_TRUE(run->machine->screen.memory() == map_with_target(12, 84));
}

TEST(PlaceSearch, CursorKeysWhileNamesAreWrittenAreDropped) {
    // At 0.2 s the scan over Portugal has written its first names and the traps are off.
    auto run = run_at({280, 72}, "wait 0.2\nkey DOWN\nwait 1\n");
    EXPECT_EQ(run->app->search.placed_y, 72);
    EXPECT_EQ(run->app->search.list_row, 17);
    EXPECT_EQ(run->machine->devices.keys_waiting(), 0u);
    EXPECT_EQ(run->machine->screen.mode(), 2);
}

TEST(PlaceSearch, EscDuringAScanLeavesAtOnceAfterSomeNames) {
    // Find a moment when the scan over Portugal has written some of its names, not all.
    std::string moment;
    int row_then = 0;
    for (int ms = 100; ms <= 1000 && moment.empty(); ms += 10) {
        const std::string wait = "wait " + std::to_string(ms / 1000.0) + "\n";
        row_then = run_at({280, 72}, wait)->app->search.list_row;
        if (row_then > 3 && row_then < 17) moment = wait;
    }
    ASSERT_FALSE(moment.empty());

    auto run = run_at({280, 72}, moment + "key ESC\nwait 1\n");
    EXPECT_TRUE(in_menu(*run));
    // Not one more name was written after the Esc.
    EXPECT_LE(run->app->search.list_row, row_then + 1);
}

// After the panel has closed nothing polls the keyboard until a move starts a scan.
TEST(PlaceSearch, AnEscTypedWhileWaitingIsTakenByTheNextMovesScan) {
    const std::string closed = "wait 1\nkey UP\nwait 1\nkey ESC\nwait 2\n";
    auto run = run_at({12, 90}, closed);
    EXPECT_EQ(run->machine->screen.mode(), 2);
    EXPECT_EQ(run->machine->devices.keys_waiting(), 1u);
    EXPECT_EQ(run->app->search.placed_x, 12);

    run = run_at({12, 90}, closed + "key RIGHT\nwait 0.5\n");
    EXPECT_TRUE(in_menu(*run));
    EXPECT_EQ(run->app->search.placed_x, 22);
    EXPECT_EQ(run->machine->devices.keys_waiting(), 0u);
}

TEST(PlaceSearch, AMissingWorldMapIsNamedInTheMenu) {
    const DataFolder missing("missing");
    const DataFolder damaged("damaged");
    HeadlessRunOptions o;
    o.data_folder = missing.path();
    auto run = run_headless_script(to_search, o);
    EXPECT_TRUE(in_menu(*run));
    EXPECT_EQ(screen_cells(run->machine->screen, 23, 3, 36), "FALTA O FICHEIRO MUNDO.PIC");

    o.data_folder = damaged.path();
    run = run_headless_script(to_search, o);
    EXPECT_TRUE(in_menu(*run));
    EXPECT_NE(screen_cells(run->machine->screen, 23, 3, 36).find("MUNDO.PIC"), std::string::npos);
}

}  // namespace
}  // namespace ondefica
