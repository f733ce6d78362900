// The title sequence: the unrolled scroll, the key wait and the tune behind it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include "support/test_support.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "launch/headless_run.h"
#include "machine/screen_text.h"
#include "program/menu/menu_music.h"
#include "program/menu/menu_screens.h"
#include "program/tables/captions.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;

// A temporary folder, removed with the object.

std::unique_ptr<HeadlessRun> run(const std::string& script,
                                 const std::string& data = ONDEFICA_BUILD_DATA_DIR,
                                 const std::string& sound_log = "") {
    HeadlessRunOptions o;
    o.data_folder = data;
    o.sound_log_path = sound_log;
    auto r = run_headless_script(script, o);
    // A script that fails throws here, so no test goes on to check a machine that stopped halfway.
    if (!r->error.empty()) throw std::runtime_error(r->error);
    return r;
}

// The world map as its picture holds it.
Screen world_map(CountingMeter& meter) {
    Screen s(meter, ONDEFICA_BUILD_DATA_DIR);
    s.set_screen_mode(2);
    // Throws because the ASSERT macros work only in functions that return void.
    if (s.load_picture("MUNDO.PIC") != PictureError::none) throw std::runtime_error("no map");
    return s;
}

TEST(Title, TheFinalScreenShowsTheOpenScrollOnTheMap) {
    // Five seconds outlast the drawing, so the machine is left inside the key wait with the screen
    // complete.
    const auto r = run("wait 5\n");  // the key wait, no key yet
    const Screen& s = r->machine->screen;
    ASSERT_EQ(s.mode(), 2);
    ASSERT_FALSE(r->machine->devices.keys_waiting());

    // Rows 71..129 between x = 152 and 492 are white but for the caption's band and the
    // enlarged title.
    const auto caption = [](int x, int y) { return y >= 120 && y <= 127 && x >= 160 && x <= 479; };
    // These bounds follow from the cell formula: x 224 starts at 3 * 224 - 478 = 194 and x 309
    // ends at 449 + 2 = 451; y 120 reaches up to 80 - 3 = 77 and y 126 down to 104.
    const auto title = [](int x, int y) { return y >= 77 && y <= 104 && x >= 194 && x <= 451; };
    int dark = 0;
    // The halves stop at rows 50 and 130, so the last white lines are drawn at 50 + 21 = 71 and
    // 130 - 1 = 129. Dark pixels are counted, so a bad screen gives one failure and not thousands.
    for (int y = 71; y <= 129; ++y)
        for (int x = 152; x <= 492; ++x)
            if (!caption(x, y) && !title(x, y)) dark += s.pixel(x, y) == 0;
    EXPECT_EQ(dark, 0);

    // The caption reads back, white on black.
    EXPECT_EQ(cell_text(s, 16, 21, 40), std::string(credit_caption));

    // Each lit pixel of the caption's title (x 224..309, y 120..126) is a black 3x4 cell
    // outline with a white inside; an unlit one leaves its cell white.
    int wrong = 0;
    int outlined = 0;
    for (int y = 120; y <= 126; ++y) {
        for (int x = 224; x <= 309; ++x) {
            // The caption can still serve as the source, because the enlarged cells end at row 104
            // and never cover it.
            const bool lit = s.pixel(x, y) != 0;
            outlined += lit;
            const int cx = 3 * x - 478;
            const int cy = 4 * y - 400;  // the cell's bottom row; it spans cy-3..cy
            for (int dy = -3; dy <= 0; ++dy) {
                for (int dx = 0; dx <= 2; ++dx) {
                    const bool edge = dy == -3 || dy == 0 || dx == 0 || dx == 2;
                    // Only the two middle pixels of a lit cell, dx 1 with dy -2 and -1, stay
                    // white.
                    const int want = lit && edge ? 0 : 1;
                    wrong += s.pixel(cx + dx, cy + dy) != want;
                }
            }
        }
    }
    // Guards the next check: with a blank caption all cells would be expected white, and plain
    // paper would pass.
    EXPECT_GT(outlined, 100);
    EXPECT_EQ(wrong, 0);

    // The rollers: body lines at 56, 64, 136 and 144; striped paper at 65..70 and 130..135.
    for (const int y : {56, 64, 136, 144}) {
        // The upper body lines start at 86 and 94 and rise 30 rows to 56 and 64; the lower ones
        // start at 106 and 114 and sink to 136 and 144.
        int gaps = 0;
        for (int x = 140; x <= 504; ++x) gaps += s.pixel(x, y) == 0;
        EXPECT_EQ(gaps, 0) << "roller line " << y;
    }
    for (const int y : {65, 68, 70, 130, 133, 135}) {
        int wrong_stripe = 0;
        // Tile 85 is 01010101 in binary, which lights the odd columns. The range stops short of x
        // = 152 and 492, where the paper's solid edges are lit although even.
        for (int x = 153; x <= 491; ++x) wrong_stripe += s.pixel(x, y) != (x % 2);
        EXPECT_EQ(wrong_stripe, 0) << "paper row " << y;
    }
    // Nothing of the rollers is left between them and the window's edge.
    for (const int y : {49, 151}) {
        // The halves end up on rows 50..70 and 130..150, so these two rows lie between them and
        // the frame; a step that erased badly could leave pixels here.
        int lit = 0;
        for (int x = 105; x <= 542; ++x) lit += s.pixel(x, y);
        EXPECT_EQ(lit, 0) << "row " << y;
    }
    // The window's white frame, and the map untouched around it but for the prompt.
    for (int x = 104; x <= 543; ++x) EXPECT_TRUE(s.pixel(x, 48) && s.pixel(x, 152)) << x;
    for (int y = 48; y <= 152; ++y) EXPECT_TRUE(s.pixel(104, y) && s.pixel(543, y)) << y;
    CountingMeter meter;
    const Screen map = world_map(meter);
    int changed = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool window = x >= 104 && x <= 543 && y >= 48 && y <= 152;
            // Text row 23 starts at y = 22 * 8 = 176, and column 50 at x = 49 * 8 = 392; 30
            // characters of 8 pixels end at x = 631.
            const bool prompt = y >= 176 && y <= 183 && x >= 392 && x <= 631;
            if (!window && !prompt) changed += s.pixel(x, y) != map.pixel(x, y);
        }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(cell_text(s, 23, 50, 30), "Prima uma tecla para continuar");
}

// One line of the sound log.
struct Logged {
    // Start and length are in seconds. A silence is logged as an entry of its own, with the kind
    // "rest".
    double start, hz, length;
    std::string kind;
};

// Reads four fields separated by blanks from each line, skipping empty lines and those that start
// with '#'. A file that cannot be opened gives an empty list.
std::vector<Logged> read_log(const fs::path& path) {
    std::ifstream in(path);
    std::vector<Logged> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Logged l;
        words >> l.start >> l.hz >> l.length >> l.kind;
        out.push_back(l);
    }
    return out;
}

TEST(Title, AKeyPressedDuringTheDrawingEndsTheWaitBeforeAnyMusic) {
    const TempFolder folder;
    const fs::path log = folder.path() / "sound.log";
    // The key arrives one second in, while the scroll is still being drawn, and stays queued until
    // the title's first poll. The last wait leaves time to finish the drawing and show the menu.
    const auto r = run("wait 1\nkey a\nwait 4\n", ONDEFICA_BUILD_DATA_DIR, log.string());
    EXPECT_TRUE(read_log(log).empty());
    EXPECT_EQ(r->machine->devices.notes_pending(), 0);
    // Queuing a phrase moves this number on, so a value still at 1 confirms that none was started.
    EXPECT_EQ(r->app->state.music_phrase, 1);
    EXPECT_EQ(r->machine->screen.mode(), 1) << "the menu follows";
    EXPECT_EQ(cell_text(r->machine->screen, 15, 18, 15), "LOCAIS NATURAIS");
}

TEST(Title, AnyKeyEndsTheWaitAndIsNotPassedOn) {
    for (const char* key :
         {"UP", "DOWN", "LEFT", "RIGHT", "F1", "F10", "ESC", "ENTER", "SPACE", "HOME", "x", "7"}) {
        SCOPED_TRACE(key);
        // The control run: without a key the title is still up after the same five seconds, so the
        // change of mode below is the key's doing.
        const auto waiting = run(std::string("wait 5\n"));
        ASSERT_EQ(waiting->machine->screen.mode(), 2) << "still the title";
        const auto r = run(std::string("wait 5\nkey ") + key + "\nwait 3\n");
        EXPECT_FALSE(r->exited);
        ASSERT_EQ(r->machine->screen.mode(), 1);
        EXPECT_EQ(r->app->state.menu_choice, 1);
        EXPECT_EQ(r->app->state.menu_window_top, 1);
        EXPECT_EQ(cell_text(r->machine->screen, 15, 18, 15), "LOCAIS NATURAIS");
        // The title's poll has taken the key out of the queue, so the menu does not act on it as
        // well.
        EXPECT_EQ(r->machine->devices.keys_waiting(), 0u);
    }
}

TEST(Title, TheMenuAfterTheTitleStartsAtOptionOne) {
    HeadlessRunOptions o;
    o.data_folder = ONDEFICA_BUILD_DATA_DIR;
    // Enters the title through a different first routine. The title sets both menu fields itself
    // before it leaves, so the values checked below do not depend on what they held earlier.
    o.first = prepared_at<6, 3, title_start>;
    const auto r = run_headless_script("wait 5\nkey a\nwait 3\n", o);
    ASSERT_EQ(r->machine->screen.mode(), 1);
    EXPECT_EQ(r->app->state.menu_choice, 1);
    EXPECT_EQ(r->app->state.menu_window_top, 1);
    EXPECT_EQ(cell_text(r->machine->screen, 15, 18, 15), "LOCAIS NATURAIS");
}

TEST(Title, TheTunePlaysItsFourPhrasesInTurnWhileTheTitleWaits) {
    const TempFolder folder;
    const fs::path log = folder.path() / "sound.log";
    run("wait 20\n", ONDEFICA_BUILD_DATA_DIR, log.string());
    const std::vector<Logged> sounds = read_log(log);
    // Sounds a phrase makes (notes and rests) and the frequency of its first note.
    const std::size_t lengths[4] = {12, 15, 18, 12};
    // The four opening frequencies differ, so they tell the phrases apart even where the lengths
    // do not: phrases 1 and 4 both have 12 sounds.
    const double first_hz[4] = {523.25, 659.26, 440.00, 196.00};
    std::size_t i = 0;
    int phrases = 0;
    double end_of_four = -1;
    while (i < sounds.size()) {
        const int p = phrases % 4;
        // A phrase is queued whole by one call.
        ASSERT_LE(i + lengths[p], sounds.size()) << "phrase " << p + 1 << " is cut short";
        EXPECT_NEAR(sounds[i].hz, first_hz[p], 0.01)
            << "phrase " << p + 1 << ", round " << phrases / 4;
        // Phrase 1 is queued only once nothing is pending, so a gap may come before it but no
        // overlap. The small tolerances here and below allow for rounding in the log.
        if (p == 0 && end_of_four >= 0) {
            EXPECT_GE(sounds[i].start, end_of_four - 1e-5) << "phrase 1 waits for phrase 4 to end";
        }
        for (std::size_t k = i + 1; k < i + lengths[p]; ++k)
            EXPECT_NEAR(sounds[k].start, sounds[k - 1].start + sounds[k - 1].length, 2e-5)
                << "sound " << k;
        // Phrases 2 to 4 are queued while the last note of the one before is still pending, so
        // they start just as it ends.
        if (p != 0) {  // phrases 2 to 4 join the one before without a gap
            EXPECT_NEAR(sounds[i].start, sounds[i - 1].start + sounds[i - 1].length, 2e-5)
                << "phrase " << p + 1;
        }
        i += lengths[p];
        if (p == 3) end_of_four = sounds[i - 1].start + sounds[i - 1].length;
        ++phrases;
    }
    EXPECT_GE(phrases, 6) << "the tune came round again";
    EXPECT_EQ(i, sounds.size());
    ASSERT_FALSE(sounds.empty());
    // The drawing takes about 3.3 s; the tune begins with the wait after it.
    EXPECT_GT(sounds[0].start, 2.0);
    EXPECT_LT(sounds[0].start, 5.0);
    int rests = 0;
    // One whole round is 12 + 15 + 18 + 12 = 57 sounds.
    for (std::size_t k = 0; k < 57; ++k) rests += sounds[k].kind == "rest";
    EXPECT_EQ(rests, 3);
}

// ---- the music routine alone

TEST(BackgroundMusic, QueuesAPhraseOnlyWhenItsTestMatches) {
    SilentHost host;
    Machine machine(host, ".");
    App app(machine);
    Devices& d = app.dev;
    // A reference, so it follows each change the music routine makes to the state.
    int& phrase = app.state.music_phrase;

    phrase = 1;
    play_background_music(app);
    EXPECT_EQ(d.notes_pending(), 12) << "phrase 1 on an empty queue";
    EXPECT_EQ(phrase, 2);
    play_background_music(app);
    EXPECT_EQ(d.notes_pending(), 12) << "more than one note pending: nothing";
    EXPECT_EQ(phrase, 2);
    // Time is spent in microseconds: 2.2 s of the phrase's 2.25 s leaves just its last note
    // pending.
    machine.spend(2200000);  // into the last note of phrase 1
    ASSERT_EQ(d.notes_pending(), 1);
    play_background_music(app);
    // The note still pending and the 15 sounds of phrase 2 make 16.
    EXPECT_EQ(d.notes_pending(), 16) << "phrase 2 joins the last note";
    EXPECT_EQ(phrase, 3);
}

TEST(BackgroundMusic, AfterPhraseFourOnlyAnEmptyQueueStartsPhraseOne) {
    SilentHost host;
    Machine machine(host, ".");
    App app(machine);
    Devices& d = app.dev;
    app.state.music_phrase = 1;
    play_background_music(app);  // 1: 2.25 s
    machine.spend(2200000);
    play_background_music(app);  // 2
    // Each spend in this test is sized to stop inside the last note of the phrase just queued, the
    // one moment when phrases 2 to 4 can follow.
    machine.spend(2587500);
    ASSERT_EQ(d.notes_pending(), 1);
    play_background_music(app);  // 3
    machine.spend(2700000);
    ASSERT_EQ(d.notes_pending(), 1);
    play_background_music(app);  // 4
    EXPECT_EQ(app.state.music_phrase, 1);
    // One note left of phrase 3 and the 12 sounds of phrase 4.
    EXPECT_EQ(d.notes_pending(), 13);
    machine.spend(2050000);
    ASSERT_EQ(d.notes_pending(), 1);
    play_background_music(app);
    // A single pending note would let phrases 2 to 4 in, but phrase 1 needs the queue to be empty.
    EXPECT_EQ(d.notes_pending(), 1) << "phrase 1 waits for the last note of phrase 4";
    EXPECT_EQ(app.state.music_phrase, 1);
    machine.spend(200000);
    ASSERT_EQ(d.notes_pending(), 0);
    play_background_music(app);
    EXPECT_EQ(d.notes_pending(), 12);
    EXPECT_EQ(app.state.music_phrase, 2);
}

// Phrases 2 to 4 start only while exactly one note is pending. Once the queue has run dry that
// never comes about, and the phrase number stays where it is, so a caller has to call often enough
// to catch the last note.
TEST(BackgroundMusic, AQueueThatEmptiesBeforePhrasesTwoToFourStaysSilent) {
    for (int phrase = 2; phrase <= 4; ++phrase) {
        SilentHost host;
        Machine machine(host, ".");
        App app(machine);
        app.state.music_phrase = phrase;
        for (int call = 0; call < 5; ++call) {
            play_background_music(app);
            // Moves the clock on a millisecond, so the calls are made at different times.
            machine.spend(1000);
        }
        EXPECT_EQ(app.dev.notes_pending(), 0) << "phrase " << phrase;
        EXPECT_EQ(app.state.music_phrase, phrase);
    }
}

// ---- the world map missing or damaged

TEST(Title, WithoutItsMapTheTitleDrawsOnBlackAndNamesTheFile) {
    struct Case {
        const char* name;
        std::string file;  // empty: no file
        std::string line;
    } cases[] = {{"missing", "", "FALTA O FICHEIRO MUNDO.PIC"},
                 {"too short", std::string(4000, '\x1a'), "FICHEIRO DANIFICADO: MUNDO.PIC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        // The icon picture is supplied in both cases, so the map is the picture under test.
        fs::copy_file(fs::path(ONDEFICA_BUILD_DATA_DIR) / "ICONES.PIC",
                      folder.path() / "ICONES.PIC");
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the run opens the file.
        if (!c.file.empty()) std::ofstream(folder.path() / "MUNDO.PIC", std::ios::binary) << c.file;
        const auto r = run("wait 5\n", folder.path().string());
        const Screen& s = r->machine->screen;
        ASSERT_EQ(s.mode(), 2);
        // Reads one cell past the message and expects a blank there, so a longer line would fail.
        EXPECT_EQ(cell_text(s, 1, 1, static_cast<int>(c.line.size()) + 1), c.line + " ");
        int lit = 0;
        // Starts at row 8 because the message takes up the top text row, pixel rows 0..7.
        for (int y = 8; y < 200; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool window = x >= 104 && x <= 543 && y >= 48 && y <= 152;
                const bool prompt = y >= 176 && y <= 183 && x >= 392 && x <= 631;
                if (!window && !prompt) lit += s.pixel(x, y) != 0;
            }
        EXPECT_EQ(lit, 0) << "black around the window";
        EXPECT_EQ(cell_text(s, 23, 50, 30), "Prima uma tecla para continuar");
        // A second run from the start, since the first one ended in the key wait.
        const auto on = run("wait 5\nkey a\nwait 2\n", folder.path().string());
        EXPECT_EQ(on->machine->screen.mode(), 1) << "a key still leads to the menu";
    }
}

}  // namespace
}  // namespace ondefica
