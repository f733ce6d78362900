// The state that lives for the whole run, and the program's control flow.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "machine/machine.h"
#include "program/app/pointing.h"
#include "program/app/quiz_state.h"
#include "program/app/relief_state.h"
#include "program/app/search_state.h"
#include "program/app/topics_state.h"

namespace ondefica {

// Program-wide state, set at start-up and by the main menu.
struct ProgramState {
    std::array<std::string_view, 10> menu_names{};  // entries 1..9
    std::array<Block, 10> menu_icons{};             // entry k: the icon of option k
    Block command_strip;                            // mode 2, 401x7
    Block hint_strip;                               // mode 2, 239x9
    Block banner_block;                             // mode 1, 320x77
    int menu_choice = 1;
    int menu_window_top = 1;
    int music_phrase = 1;
    // One line for the next menu to show on row 23 (a data file that could not be read).
    std::string menu_message;
};

// Everything a screen works with: the machine's services and the program's state.
struct App {
    explicit App(Machine& machine)
        : machine(machine), screen(machine.screen), dev(machine.devices) {
        dev.set_pointer_input(&pointer);
    }
    ~App() { dev.set_pointer_input(nullptr); }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // A check point: pending event handlers run here, before a screen's next step.
    void check_point() { machine.check_point(); }

    Machine& machine;
    Screen& screen;
    Devices& dev;
    ProgramState state;
    TopicsState topics;
    SearchState search;
    ReliefState relief;
    QuizState quiz;
    int page_number = 0;  // the instructions on show
    // What the screen's wait offers the pointer now; nothing while it draws.
    const PointerOffer* pointer_offer = nullptr;
    // Presses and taps on the screen's choices become key presses through the keyboard.
    OfferedRules pointer_rules{*this};
    PointerLayer pointer{dev, pointer_rules};
};

// A screen's entry point. Screens never return: they go to another entry.
using Entry = void (*)(App&);

// What `go_to` throws; the control loop catches it and goes on at the entry.
struct GoTo {
    Entry entry;
};

// Leaves the running screen (and any handler inside it) and goes on at `entry`; the C++
// stack unwinds to the control loop, so going to a screen never deepens it.
[[noreturn]] inline void go_to(Entry entry) {
    throw GoTo{entry};
}

// Hears of every entry the control loop goes to, before it runs (a test's view of the run).
using EntryWatch = std::function<void(Entry)>;

// Runs screens from `first` until the program exits; returns the exit status.
int run_program(App& app, Entry first, const EntryWatch& entering = {});

}  // namespace ondefica
