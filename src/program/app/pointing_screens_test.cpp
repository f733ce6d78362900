// Every screen's pointer targets through the headless host: each case clicks (or turns the
// wheel) and is held to the same run made with the keys, display memory byte for byte and
// the same screen's wait reached; a click on a place that offers nothing changes nothing.
#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/test_support.h"

#include <memory>
#include <string>
#include <vector>

#include "launch/headless_run.h"
#include "program/menu/menu_screens.h"
#include "program/search/search_rules.h"
#include "program/tables/place_catalogue.h"

namespace ondefica {
namespace {

const std::string& data_folder() {
    static const TestDataFolder folder("pointing");
    static const std::string path = folder.path();
    return path;
}

std::unique_ptr<HeadlessRun> run(const std::string& script, const std::string& printer = "") {
    HeadlessRunOptions o;
    o.data_folder = data_folder();
    o.printer_path = printer;
    o.first = prepared_at<1, 1, menu_start>;
    auto r = run_headless_script(script, o);
    EXPECT_EQ(r->error, "");
    return r;
}

// Keys with a pause after each, as a user presses them: "DOWN DOWN ENTER"; a number is a
// longer pause, in seconds.
std::string keys(const std::string& names) {
    std::string script;
    std::size_t at = 0;
    while (at < names.size()) {
        const std::size_t end = std::min(names.find(' ', at), names.size());
        const std::string word = names.substr(at, end - at);
        if (!word.empty() && word[0] >= '0' && word[0] <= '9')
            script += "wait " + word + "\n";
        else if (!word.empty())
            script += "key " + word + "\nwait 0.4\n";
        at = end + 1;
    }
    return script;
}

// The screen's text rows, for a message.
std::string text_of(const Screen& s) {
    std::string text;
    for (const std::string& row : screen_text(s)) text += cp860_to_utf8(row) + "\n";
    return text;
}

struct Case {
    const char* name;
    std::string clicks;    // pointer lines (each followed by a settle)
    std::string keys;      // the same choice made with keys; "" for a place that offers nothing
    bool returns = false;  // the keys come back to the screen they started from
};

// Runs `before` and then each case both ways; the two must end alike, and a case with keys
// must have changed the screen.
void expect_clicks_as_keys(const std::string& before, const std::vector<Case>& cases,
                           const std::string& printer = "") {
    const auto start = run(before + "wait 0.5\n", printer);
    for (const Case& c : cases) {
        const auto by_pointer = run(before + c.clicks + "settle\nwait 0.5\n", printer);
        const auto by_keys = run(before + keys(c.keys) + "wait 0.5\n", printer);
        const Screen& p = by_pointer->machine->screen;
        const Screen& k = by_keys->machine->screen;
        EXPECT_EQ(p.mode(), k.mode()) << c.name;
        EXPECT_TRUE(p.memory() == k.memory()) << c.name << ": the clicks end at\n"
                                              << text_of(p) << "the keys at\n"
                                              << text_of(k);
        EXPECT_EQ(by_pointer->app->pointer_offer, by_keys->app->pointer_offer)
            << c.name << ": another screen or wait reached";
        EXPECT_TRUE(by_pointer->app->pointer.settled()) << c.name;
        if (!c.keys.empty() && !c.returns) {
            EXPECT_FALSE(start->machine->screen.memory() == k.memory())
                << c.name << ": the keys change nothing, so the case shows nothing";
        }
    }
}

// The menu at option 1 after the banner is built.
const std::string at_menu = "wait 4\n";

TEST(PointerTargets, MainMenu) {
    expect_clicks_as_keys(
        at_menu, {
                     {"the second name", "click 200 130\n", "DOWN"},
                     {"the fourth name", "click 140 168\n", "DOWN DOWN DOWN"},
                     {"the selected name", "click 282 112\n", "ENTER"},
                     {"a double click", "dclick 200 145\n", "DOWN DOWN ENTER"},
                     {"the down arrow", "click 291 163\n", "DOWN"},
                     {"two clicks on it", "click 291 163\nsettle\nclick 291 163\n", "DOWN DOWN"},
                     {"the up arrow at option 1", "click 290 115\n", ""},
                     {"the wheel", "wheel 2\n", "DOWN DOWN"},
                     {"the banner", "click 100 40\n", ""},
                     {"between two frames", "click 200 123\n", ""},
                     {"left of the names", "click 120 130\n", ""},
                     {"the icon", "click 70 140\n", ""},
                     {"the right button", "rclick 200 130\n", ""},
                     {"beyond the mode's width", "click 500 130\n", ""},
                 });
    // After a scroll the window shows options 3 to 6 and the wheel climbs from option 6.
    expect_clicks_as_keys(at_menu + keys("DOWN DOWN DOWN DOWN DOWN UP UP UP"),
                          {
                              {"the wheel after a scroll", "wheel -3\n", "UP UP"},
                              {"the top name of the window", "click 200 112\n", "ENTER"},
                              {"the up arrow", "click 291 115\n", "UP"},
                          });
    // Back from a screen at option 3, the up arrow is not drawn; its cell still answers.
    expect_clicks_as_keys(
        at_menu + keys("DOWN DOWN DOWN DOWN UP UP ENTER") + "wait 1\n" + keys("ESC") + "wait 1\n",
        {
            {"the undrawn up arrow", "click 291 115\n", "UP"},
            {"the first name of window 2", "click 200 112\n", "UP"},
        });
}

TEST(PointerTargets, TitleAndInstructions) {
    HeadlessRunOptions o;
    o.data_folder = data_folder();
    const auto by_pointer = run_headless_script("wait 6\nclick 10 190\nsettle\nwait 4\n", o);
    const auto by_keys = run_headless_script("wait 6\nkey SPACE\nwait 4\n", o);
    EXPECT_TRUE(by_pointer->machine->screen.memory() == by_keys->machine->screen.memory());
    EXPECT_EQ(by_pointer->app->pointer_offer, by_keys->app->pointer_offer);
    // A click while the title draws does nothing, not even later.
    const auto early = run_headless_script("wait 0.3\nclick 320 100\nwait 6\n", o);
    const auto none = run_headless_script("wait 6.3\n", o);
    EXPECT_TRUE(early->machine->screen.memory() == none->machine->screen.memory());
    EXPECT_EQ(early->machine->screen.mode(), 2) << "still the title";

    const std::string at_help = at_menu + keys("DOWN DOWN DOWN DOWN DOWN DOWN DOWN ENTER");
    expect_clicks_as_keys(at_help,
                          {
                              {"a click turns the page", "click 320 100\n", "SPACE"},
                              {"twice", "click 5 5\nsettle\nclick 600 190\n", "SPACE SPACE"},
                              {"the right button", "rclick 320 100\n", "ESC"},
                          });
}

const std::string at_chooser = at_menu + keys("ENTER");

TEST(PointerTargets, TopicChooserAndTextPage) {
    expect_clicks_as_keys(at_chooser,
                          {
                              {"a far name, round the ring", "click 450 130\n", "UP"},
                              {"the 17th name", "click 430 15\n", "RIGHT RIGHT"},
                              {"the 12th name", "click 300 70\n", "RIGHT DOWN DOWN DOWN"},
                              {"the framed name", "click 100 20\n", "ENTER"},
                              {"a double click", "dclick 250 30\n", "RIGHT DOWN ENTER"},
                              {"the wheel", "wheel 3\n", "DOWN DOWN"},
                              {"the preview", "click 300 165\n", ""},
                              {"between two rows", "click 100 27\n", ""},
                              {"between two columns", "click 222 60\n", ""},
                              {"the right button", "rclick 300 165\n", "ESC"},
                          });
    const std::string at_page = at_chooser + keys("DOWN ENTER") + "wait 1\n";
    expect_clicks_as_keys(
        at_page,
        {
            {"the map and back", "click 100 170\nsettle\nwait 1\nclick 160 100\n", "L SPACE", true},
            {"ESC", "click 560 172\n", "ESC"},
            {"printing, with no printer", "click 380 168\nsettle\nwait 2\n", "I 2", true},
            {"between two commands", "click 276 170\n", ""},
            {"beside ESC in the long line", "click 500 170\n", ""},
            {"the text", "click 300 100\n", ""},
            {"below the key box", "click 100 180\n", ""},
        });
    // After a finished print the commands stand further left: ESC at columns 62 to 71.
    const TempFolder paper("pointing-print");
    const std::string printer = (paper.path() / "out.prn").string();
    expect_clicks_as_keys(at_page + keys("I") + "wait 40\n",
                          {
                              {"ESC after a print", "click 500 170\n", "ESC"},
                              {"I after a print", "click 310 170\nsettle\nwait 40\n", "I 40", true},
                          },
                          printer);
    // While the page prints, its key line shows the status and offers nothing.
    const auto printing = run(at_page + "key I\nwait 0.2\nclick 100 170\nwait 40\n", printer);
    const auto quiet = run(at_page + "key I\nwait 40.2\n", printer);
    EXPECT_TRUE(printing->machine->screen.memory() == quiet->machine->screen.memory());
    EXPECT_EQ(printing->app->pointer_offer, quiet->app->pointer_offer);
}

const std::string at_search = at_menu + keys("DOWN DOWN DOWN DOWN ENTER") + "wait 1\n";

// The presses a user makes to bring the target from the corner to a point, held to pass
// over no place on the way (so that no panel opens before the last step).
std::string walk_keys(TargetCorner from, int x, int y) {
    const auto walk = search_target(from, false, 0, x, y);
    std::string names;
    TargetCorner at = from;
    for (std::size_t i = 0; i < walk->moves.size(); ++i) {
        const KeyPress k = walk->moves[i];
        names += k == key_right  ? "RIGHT "
                 : k == key_left ? "LEFT "
                 : k == key_up   ? "UP "
                                 : "DOWN ";
        at.x += k == key_right ? 10 : k == key_left ? -10 : 0;
        at.y += k == key_down ? 6 : k == key_up ? -6 : 0;
        at = clamp_target(at);
        if (i + 1 == walk->moves.size()) break;
        for (const PlaceRecord& p : place_catalogue)
            EXPECT_FALSE(inside_target(at, 2 * p.world_x, p.world_y))
                << p.name << " lies on the way to " << x << "," << y;
    }
    return names;
}

TEST(PointerTargets, PlaceSearch) {
    expect_clicks_as_keys(
        at_search,
        {
            {"a point of the ocean", "click 50 120\n", walk_keys({0, 0}, 50, 120)},
            {"Japan, with places under it", "click 566 73\n", walk_keys({0, 0}, 566, 73)},
            {"the corner it starts in", "click 3 2\n", ""},
            {"the far corner", "click 639 199\n", walk_keys({0, 0}, 639, 199)},
            {"a corner to the left", "click 0 199\n", walk_keys({0, 0}, 0, 199)},
        });
    // With the panel open over Japan: a click on it only closes it; one on the map closes
    // it with the first step of the walk, and the walk goes on.
    const std::string at_panel = at_search + "click 566 73\nsettle\nwait 1\n";
    expect_clicks_as_keys(at_panel, {
                                        {"a click on the open panel", "click 100 60\n", "LEFT"},
                                        {"a click beside it", "click 600 120\n",
                                         "LEFT " + walk_keys({560, 66}, 600, 120)},
                                    });
    // The target's grid after the right edge: from 612 left runs 602, 592, ...
    const auto r = run(at_search + "click 639 199\nsettle\nclick 597 100\nsettle\n");
    EXPECT_EQ(r->app->search.target_x, 592) << "the grid shifted by the edge: middle at 602";
}

TEST(PointerTargets, ReliefCharts) {
    const std::string at_charts = at_menu + keys("DOWN DOWN DOWN DOWN DOWN ENTER") + "wait 1\n";
    expect_clicks_as_keys(
        at_charts, {
                       {"the fourth title", "click 80 164\n", "DOWN DOWN DOWN"},
                       {"the sixth title, round the ring", "click 60 180\n", "UP"},
                       {"the title on show", "click 60 140\n", ""},
                       {"a double click: the chart's map and back",
                        "dclick 60 155\nsettle\nwait 1\nclick 100 100\n", "DOWN DOWN ENTER SPACE"},
                       {"L and back", "click 230 188\nsettle\nwait 1\nrclick 9 9\n", "L ESC", true},
                       {"ESC", "click 500 188\n", "ESC"},
                       {"the wheel", "wheel -1\n", "UP"},
                       {"between the commands", "click 430 188\n", ""},
                       {"the definition", "click 300 150\n", ""},
                       {"the bars", "click 300 60\n", ""},
                   });
}

const std::string at_quiz = at_menu + keys("DOWN DOWN DOWN DOWN DOWN DOWN ENTER") + "wait 1\n";

TEST(PointerTargets, QuestionnaireSetup) {
    expect_clicks_as_keys(at_quiz, {
                                       {"the introduction", "click 320 100\n", "SPACE"},
                                       {"the right button", "rclick 320 100\n", "ESC"},
                                   });
    const std::string at_question = at_quiz + keys("SPACE");
    expect_clicks_as_keys(at_question, {
                                           {"« N »", "click 375 180\n", "N"},
                                           {"« S »", "click 292 178\n", "S"},
                                           {"the question", "click 100 60\n", ""},
                                           {"the prompt's PRIMA", "click 250 180\n", ""},
                                       });
    expect_clicks_as_keys(
        at_question + keys("N"),
        {
            {"the up arrow twice", "click 364 180\nsettle\nclick 364 180\n", "UP UP"},
            {"the down arrow at the floor", "click 380 180\n", "DOWN", true},
            {"the down arrow", "click 364 180\nsettle\nclick 364 180\nsettle\nclick 380 180\n",
             "UP UP DOWN"},
            {"the wheel", "wheel -2\n", "UP UP"},
            {"the question", "click 100 100\n", ""},
        });
    expect_clicks_as_keys(
        at_question + keys("S"),
        {
            {"the up arrow", "click 342 180\n", "UP"},
            {"the down arrow after it",
             "click 342 180\nsettle\nclick 342 180\nsettle\nclick 359 172\n", "UP UP DOWN"},
        });
    // ENTER starts the run: the first question is drawn at a moment of its own, so the
    // rest of the screen is held, and the wait reached.
    const auto by_pointer = run(at_question + keys("N") + "click 440 180\nsettle\nwait 0.5\n");
    const auto by_keys = run(at_question + keys("N ENTER") + "wait 0.5\n");
    for (const int row : {2, 5, 23})
        EXPECT_EQ(screen_cells(by_pointer->machine->screen, row, 1, 80),
                  screen_cells(by_keys->machine->screen, row, 1, 80));
    EXPECT_EQ(by_pointer->app->pointer_offer, by_keys->app->pointer_offer);
    EXPECT_EQ(by_pointer->app->quiz.question_count, 10);
}

TEST(PointerTargets, QuestionnaireAnswers) {
    const std::string at_answer = at_quiz + keys("SPACE N ENTER") + "wait 1\n";
    expect_clicks_as_keys(at_answer,
                          {
                              {"the third answer", "click 200 124\n", "UP"},
                              {"the second answer's pointer column", "click 75 108\n", "DOWN"},
                              {"the marked answer", "click 400 92\n", "ENTER"},
                              {"a double click on the third", "dclick 300 120\n", "UP ENTER"},
                              {"the wheel", "wheel 1\n", "DOWN"},
                              {"the question", "click 200 70\n", ""},
                              {"left of the pointer", "click 60 92\n", ""},
                              {"the counters", "click 100 36\n", ""},
                          });
    // During the pause after an answer a click is neither taken nor kept.
    const auto paused = run(at_answer + "key ENTER\nwait 0.3\nclick 300 120\nwait 3\n");
    EXPECT_EQ(paused->app->quiz.answer_pointer, 1);
    EXPECT_TRUE(paused->app->pointer.settled());
}

TEST(PointerTargets, AStormOfClicksEndsWhereTheLastOneAsked) {
    std::string storm;
    for (int i = 0; i < 60; ++i)
        storm += "click " + std::to_string((i * 97) % 580) + " " + std::to_string((i * 53) % 200) +
                 "\nwait 0.013\n";
    storm += "click 130 160\n";
    const auto r = run(at_search + storm + "settle\nwait 0.5\n");
    EXPECT_EQ((TargetCorner{r->app->search.target_x, r->app->search.target_y}),
              (TargetCorner{120, 156}));
    EXPECT_TRUE(r->app->pointer.settled());
}

}  // namespace
}  // namespace ondefica
