// A long run of random key presses through every screen, with the printer going off line
// and on line now and then. After every press the program's state must hang together, and
// whenever it waits for a key the screen on show must be in the state that screen leaves
// the machine in; over the run the stack and the heap must stay flat. The program may leave
// through option 9: it is started again and the count goes on.
//
// ONDEFICA_SOAK_PRESSES sets the number of presses (default 50000).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "program/dispatch/dispatch_screens.h"
#include "program/help/help_screens.h"
#include "program/menu/menu_screens.h"
#include "program/quiz/quiz_run.h"
#include "program/quiz/quiz_screens.h"
#include "program/relief/relief_rules.h"
#include "program/relief/relief_screens.h"
#include "program/search/search_screens.h"
#include "program/topics/topics_screens.h"

namespace ondefica {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool heap_hidden = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool heap_hidden = true;
#else
constexpr bool heap_hidden = false;
#endif
#else
constexpr bool heap_hidden = false;
#endif

// What the soak knows of the running program: the entry its control loop is in.
struct Running {
    App* app = nullptr;
    Entry entry = nullptr;
    Entry previous = nullptr;
};

// The screens, as groups of entries.
enum class Place {
    title,
    menu,
    chooser,
    page,
    locator,
    printing,
    search,
    charts,
    quiz,
    questions,
    results,
    instructions,
    curtain,
    other
};

Place place_of(Entry e) {
    if (e == start_up || e == title_start) return Place::title;
    if (e == menu_start || e == menu_reentry || e == dispatch) return Place::menu;
    if (e == chooser_start) return Place::chooser;
    if (e == viewer_start || e == viewer_key_loop) return Place::page;
    if (e == locator_start) return Place::locator;
    if (e == printing_start) return Place::printing;
    if (e == search_start || e == search_moves) return Place::search;
    if (e == show_chart_screen) return Place::charts;
    if (e == quiz_start) return Place::quiz;
    if (e == draw_question) return Place::questions;
    if (e == show_results) return Place::results;
    if (e == help_start) return Place::instructions;
    if (e == closing_curtain) return Place::curtain;
    return Place::other;
}

const char* place_name(Place p) {
    static const char* names[] = {"title",    "menu",         "chooser", "text page",  "locator",
                                  "printing", "search",       "charts",  "quiz setup", "questions",
                                  "results",  "instructions", "curtain", "other"};
    return names[static_cast<int>(p)];
}

// A printer that is on line or not, and counts what it takes and refuses.
class SoakPrinter final : public PrinterPort {
  public:
    bool ready() override {
        if (!online) ++refusals;
        return online;
    }
    bool send(std::uint8_t) override {
        ++bytes;
        return true;
    }
    bool online = true;
    long bytes = 0;
    long refusals = 0;
};

struct Stop {};  // the soak has seen enough: its count is reached, or a check failed

class SoakHost final : public Host {
  public:
    SoakHost(long target, Running& running) : target_(target), running_(running), chance_(860) {}

    void advance(Micros now, bool idle, const Screen& screen, Devices& devices) override {
        volatile int here = 0;
        const auto at = reinterpret_cast<std::uintptr_t>(&here);
        if (presses >= target_ / 10 && presses < target_ / 5) {
            if (deepest_early == 0 || at < deepest_early) deepest_early = at;
        } else if (presses >= target_ - target_ / 10) {
            if (deepest_late == 0 || at < deepest_late) deepest_late = at;
        }
        if (idle && look_when_idle_) {
            look_when_idle_ = false;
            check_waiting(screen, devices);
            if (holding_) next_press_ = now + press_gap();
            holding_ = false;
        }
        if (now < next_press_) return;
        next_press_ = now + press_gap();
        if (std::uniform_int_distribution<int>(0, 199)(chance_) == 0)
            printer->online = !printer->online;
        devices.key_arrived(pick_key(devices));
        ++presses;
        ++presses_in_visit_;
        ++presses_in[place_of(running_.entry)];
        check_state();
        look_when_idle_ = true;
        // Presses come faster than most screens answer them; now and then the next one
        // waits (up to 3 s) until the program is waiting for a key, to look at it there.
        if (std::uniform_int_distribution<int>(0, 7)(chance_) == 0) {
            holding_ = true;
            next_press_ = now + 3000000;
        }
        if (!failure.empty() || presses >= target_) throw Stop{};
    }

    // A new screen was entered from the menu: how long to stay before leaving by Esc.
    void visit_started(Place p) {
        presses_in_visit_ = 0;
        menu_goal_ = 0;
        const bool long_stay = p == Place::quiz;
        visit_budget_ = long_stay ? std::uniform_int_distribution<long>(800, 3000)(chance_)
                                  : std::uniform_int_distribution<long>(40, 700)(chance_);
    }

    long presses = 0;
    std::map<Place, long> presses_in;
    std::uintptr_t deepest_early = 0, deepest_late = 0;
    std::size_t heap_early = 0, heap_late = 0;
    SoakPrinter* printer = nullptr;
    std::string failure;
    // Counts of states deeper inside the screens: presses on a chart's map, waits of the
    // search after a panel closed, waits of a timed question.
    long chart_map_presses = 0, panel_or_moved_waits = 0, timed_question_waits = 0;

  private:
    void fail(const std::string& what) {
        if (failure.empty())
            failure = "press " + std::to_string(presses) + " in " +
                      place_name(place_of(running_.entry)) + ": " + what;
    }

    Micros press_gap() { return 1000 * std::uniform_int_distribution<int>(2, 20)(chance_); }

    KeyPress pick_key(const Devices& d) {
        struct Weighted {
            KeyPress key;
            int weight;
        };
        const auto one = [](char c) { return KeyPress{static_cast<std::uint8_t>(c), 0}; };
        const App& app = *running_.app;
        const Place where = place_of(running_.entry);
        std::vector<Weighted> keys;
        if (where == Place::menu) {
            // Mostly steps towards an option drawn for this visit of the menu, then Enter;
            // now and then any key. Options 1 to 8 come in shuffled rounds; option 9 is
            // drawn rarely, so the program seldom ends.
            if (menu_goal_ == 0) {
                if (goals_.empty()) {
                    goals_ = {1, 2, 3, 4, 5, 6, 7, 8};
                    std::shuffle(goals_.begin(), goals_.end(), chance_);
                }
                if (std::uniform_int_distribution<int>(0, 39)(chance_) == 0) {
                    menu_goal_ = 9;
                } else {
                    menu_goal_ = goals_.back();
                    goals_.pop_back();
                }
            }
            // Before the menu waits, keys only fill the buffer: no Enter there, or the
            // option just left would open again.
            if (!d.key_trap_is_on(event_down)) return key_left;
            if (std::uniform_int_distribution<int>(0, 4)(chance_) != 0) {
                const int choice = app.state.menu_choice;
                if (choice < menu_goal_) return key_down;
                if (choice > menu_goal_) return key_up;
                return key_enter;
            }
            keys = {{key_up, 300},  {key_down, 300}, {key_enter, 60}, {key_esc, 20},
                    {one('x'), 20}, {key_left, 20},  {key_right, 20}, {function_key(1), 20},
                    {one('5'), 20}, {key_space, 20}};
        } else {
            // A timed run is left while its clock runs, not in the pause after a verdict; a
            // run of a number of questions gets twice as long, to see its results.
            const bool counted_run = where == Place::questions && app.quiz.timed == 0;
            const bool leaving =
                presses_in_visit_ > (counted_run ? 2 : 1) * visit_budget_ &&
                !(where == Place::questions && app.quiz.timed == 1 && !d.timer_trap_is_on());
            const bool quiz =
                where == Place::quiz || where == Place::questions || where == Place::results;
            keys = {{key_up, 90},
                    {key_down, 90},
                    {key_left, 60},
                    {key_right, 60},
                    {key_enter, where == Place::questions ? 300 : 120},
                    {key_space, 40},
                    {one('L'), 25},
                    {one('l'), 15},
                    {one('S'), 8},
                    {one('s'), 7},
                    {one('N'), where == Place::quiz ? 800 : 8},
                    {one('n'), 7},
                    {one('I'), 2},
                    {one('i'), 2},
                    {key_backspace, 10},
                    {key_tab, 10},
                    {key_home, 7},
                    {key_end, 7},
                    {key_page_up, 7},
                    {key_page_down, 7},
                    {key_insert, 6},
                    {key_delete, 6},
                    {key_esc, leaving ? 300
                              : quiz  ? 0
                                      : 3}};
            static const std::string letters =
                "ABCDEFGHJKMOPQRTUVWXYZabcdefghjkmopqrtuvwxyz\x87\xc6";
            for (const char c : letters) keys.push_back({one(c), 4});
            for (char digit = '0'; digit <= '9'; ++digit) keys.push_back({one(digit), 8});
            for (std::uint8_t f = 59; f <= 68; ++f) keys.push_back({{0, f}, 8});
        }
        int total = 0;
        for (const Weighted& w : keys) total += w.weight;
        int roll = std::uniform_int_distribution<int>(0, total - 1)(chance_);
        KeyPress chosen = keys.back().key;
        for (const Weighted& w : keys) {
            if (roll < w.weight) {
                chosen = w.key;
                break;
            }
            roll -= w.weight;
        }
        // Enter on option 9 ends the program: let only one in ten through.
        if (where == Place::menu && chosen == key_enter && app.state.menu_choice == 9 &&
            std::uniform_int_distribution<int>(0, 9)(chance_) != 0)
            chosen = key_up;
        return chosen;
    }

    // What must hold after every press, wherever the program is.
    void check_state() {
        const App& app = *running_.app;
        const ProgramState& st = app.state;
        if (st.menu_choice < 1 || st.menu_choice > 9)
            fail("menu choice " + std::to_string(st.menu_choice));
        if (st.menu_window_top < 1 || st.menu_window_top > 6)
            fail("menu window top " + std::to_string(st.menu_window_top));
        if (st.menu_choice - st.menu_window_top < 0 || st.menu_choice - st.menu_window_top > 3)
            fail("choice " + std::to_string(st.menu_choice) + " outside the window from " +
                 std::to_string(st.menu_window_top));
        const TopicSelection& t = app.topics.selection;
        if (t.selected_entry < 1 || t.selected_entry > 24 ||
            t.frame_x != 28 + 200 * ((t.selected_entry - 1) / 8) ||
            t.frame_y != 12 + 16 * ((t.selected_entry - 1) % 8))
            fail("chooser entry " + std::to_string(t.selected_entry) + " with its frame at " +
                 std::to_string(t.frame_x) + "," + std::to_string(t.frame_y));
        const QuizState& q = app.quiz;
        if (q.right_count < 0 || q.wrong_count < 0 ||
            q.right_count + q.wrong_count > q.questions_drawn || q.questions_drawn > 81)
            fail("quiz counters " + std::to_string(q.right_count) + "+" +
                 std::to_string(q.wrong_count) + " of " + std::to_string(q.questions_drawn));
        if (q.answer_pointer < 1 || q.answer_pointer > 3)
            fail("answer pointer " + std::to_string(q.answer_pointer));
        if (app.relief.chart_number < 1 || app.relief.chart_number > relief_chart_count) {
            fail("chart " + std::to_string(app.relief.chart_number));
            return;
        }
        // The map of a chart turns its ticker; the chart screen writes it afresh.
        const ReliefChart& chart =
            relief_charts[static_cast<std::size_t>(app.relief.chart_number - 1)];
        if (place_of(running_.entry) == Place::charts &&
            app.relief.ticker_text != build_ticker(chart))
            ++chart_map_presses;
    }

    // What must hold while a screen waits for a key: its mode, its events, its files.
    void check_waiting(const Screen& screen, Devices& d) {
        const App& app = *running_.app;
        const Place where = place_of(running_.entry);
        const bool mode1 = where == Place::menu || where == Place::locator;
        if (screen.mode() != (mode1 ? 1 : 2))
            fail("waiting in mode " + std::to_string(screen.mode()));
        const bool topic =
            where == Place::chooser || where == Place::page || where == Place::locator;
        const bool questions = where == Place::questions || where == Place::results;
        // Only one record file can be open: the topic screens keep theirs, the questions
        // theirs; everywhere else the slot is empty.
        if (topic && !d.record_file_open()) fail("the topic file is not open");
        if (!topic && !questions && d.record_file_open()) fail("a record file left open");
        if (d.timer_trap_is_on() && !(running_.entry == draw_question && app.quiz.timed == 1))
            fail("the timer left on");
        const bool sideways = d.key_trap_is_on(event_left) || d.key_trap_is_on(event_right);
        if (sideways && where != Place::chooser && where != Place::search)
            fail("left or right left on");
        if (where == Place::chooser)
            for (const int e : {event_up, event_left, event_right, event_down})
                if (!d.key_trap_is_on(e)) fail("a chooser event off while it waits");
        if (running_.entry == menu_reentry &&
            (!d.key_trap_is_on(event_up) || !d.key_trap_is_on(event_down)))
            fail("menu moves off");
        // The heap in use while a screen waits, early and late in the run.
        const std::size_t heap = mallinfo2().uordblks;
        if (presses >= target_ / 10 && presses < target_ / 5)
            heap_early = std::max(heap_early, heap);
        if (presses >= target_ - target_ / 10) heap_late = std::max(heap_late, heap);
        if (where == Place::search && app.search.target_moved == 0) ++panel_or_moved_waits;
        if (running_.entry == draw_question && app.quiz.timed == 1) ++timed_question_waits;
    }

    long target_;
    Running& running_;
    std::mt19937 chance_;
    Micros next_press_ = 0;
    bool look_when_idle_ = false;
    bool holding_ = false;
    long presses_in_visit_ = 0;
    long visit_budget_ = 0;
    int menu_goal_ = 0;
    std::vector<int> goals_;
};

TEST(Soak, RandomPressesThroughEveryScreenKeepTheProgramSound) {
    const char* env = std::getenv("ONDEFICA_SOAK_PRESSES");
    const long target = env ? std::atol(env) : 50000;
    ASSERT_GT(target, 0);
    Running running;
    SoakHost host(target, running);
    std::map<Place, long> entries;
    std::array<long, 10> options{};
    long runs = 0;
    long exits = 0;
    long printed = 0;
    long refusals = 0;
    Micros emulated = 0;
    const auto started = std::chrono::steady_clock::now();
    bool stopped = false;
    while (!stopped) {
        // A fresh machine for every run, as the user would start the program again.
        auto machine = std::make_unique<Machine>(host, ONDEFICA_BUILD_DATA_DIR);
        auto printer = std::make_unique<SoakPrinter>();
        host.printer = printer.get();
        machine->devices.set_printer(std::move(printer));
        machine->devices.set_clock_start(1766059200 + 3600 * runs);
        auto app = std::make_unique<App>(*machine);
        running.app = app.get();
        ++runs;
        // The program's own control loop, watched for the entry that runs.
        const auto entering = [&](Entry next) {
            running.previous = running.entry;
            running.entry = next;
            ++entries[place_of(next)];
            if (running.previous == dispatch) {
                ++options[static_cast<std::size_t>(app->state.menu_choice)];
                host.visit_started(place_of(next));
            }
        };
        try {
            EXPECT_EQ(run_program(*app, start_up, entering), 0);
            ++exits;
        } catch (const Stop&) {
            stopped = true;
        }
        emulated += machine->now();
        printed += host.printer->bytes;
        refusals += host.printer->refusals;
        host.printer = nullptr;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_EQ(host.failure, "");
    EXPECT_EQ(host.presses, target);
    std::printf(
        "soak: %ld presses in %.1f s (%.0f emulated s), %ld runs, %ld exits through option 9\n",
        host.presses, seconds, static_cast<double>(emulated) / 1e6, runs, exits);
    std::printf("soak: options entered:");
    for (int k = 1; k <= 9; ++k) std::printf(" %d:%ld", k, options[static_cast<std::size_t>(k)]);
    std::printf("\nsoak: entries:");
    for (const auto& [place, n] : entries) std::printf(" %s %ld,", place_name(place), n);
    std::printf("\nsoak: presses in:");
    for (const auto& [place, n] : host.presses_in) std::printf(" %s %ld,", place_name(place), n);
    std::printf(
        "\nsoak: printer bytes %ld, refusals %ld; presses on a chart map %ld, search waits after a "
        "panel "
        "%ld, "
        "timed question waits %ld\n",
        printed, refusals, host.chart_map_presses, host.panel_or_moved_waits,
        host.timed_question_waits);
    std::printf("soak: deepest stack early %ld bytes below late; heap early %zu, late %zu\n",
                static_cast<long>(host.deepest_late) - static_cast<long>(host.deepest_early),
                host.heap_early, host.heap_late);

    // The stack of the late presses goes no deeper than that of the early ones (give or
    // take a frame), and the heap does not grow.
    ASSERT_NE(host.deepest_early, 0u);
    ASSERT_NE(host.deepest_late, 0u);
    EXPECT_LT(static_cast<long>(host.deepest_early) - static_cast<long>(host.deepest_late), 4096);
    // The address sanitizer keeps its own heap, which mallinfo2 does not see.
    if (target >= 10000 && !heap_hidden) {
        ASSERT_NE(host.heap_early, 0u);
        ASSERT_NE(host.heap_late, 0u);
        EXPECT_LT(static_cast<long>(host.heap_late) - static_cast<long>(host.heap_early),
                  64 * 1024);
    }
    if (target >= 50000) {
        // A long enough run enters every option and the screens behind them.
        for (int k = 1; k <= 9; ++k)
            EXPECT_GT(options[static_cast<std::size_t>(k)], 0) << "option " << k;
        for (const Place p :
             {Place::chooser, Place::page, Place::locator, Place::printing, Place::search,
              Place::charts, Place::quiz, Place::questions, Place::instructions})
            EXPECT_GT(entries[p], 0) << place_name(p);
        EXPECT_GT(host.chart_map_presses, 0);
        EXPECT_GT(printed, 0);
        EXPECT_GT(refusals, 0);
    }
    // A run of ten questions answered to its end is rarer: about one in 16,000 presses.
    if (target >= 200000) {
        EXPECT_GT(entries[Place::results], 0);
    }
}

}  // namespace
}  // namespace ondefica
