// The main menu's entries, and start-up and the dispatch beside it, which go to every
// screen.
#pragma once

#include <string>
#include <string_view>

#include "program/app/program_state.h"

namespace ondefica {

// Start-up: the error trap, the option names, the caption strips and the menu icons;
// then the title sequence.
void start_up(App& app);
// Start-up's preparations alone, without going on to the title.
void prepare_program(App& app);
// The dispatch of the confirmed menu option.
void dispatch(App& app);
// Option 9: the closing curtain, then the end of the program.
void closing_curtain(App& app);

// Main menu: the first entry builds the banner; every screen comes back through the
// re-entry, which closes the record file and switches the timer and cursor events off.
void menu_start(App& app);
void menu_reentry(App& app);

// The title sequence that opens the program.
void title_start(App& app);

// Waits for a key at check points; Esc goes to the main menu, any other key is returned.
// Meanwhile the wait offers the pointer what `offer` names (nothing: nothing).
std::string wait_key_or_menu(App& app, const PointerOffer* offer = nullptr);

// One line that names a data file that could not be read: missing or damaged.
std::string file_problem(std::string_view name, PictureError error);

}  // namespace ondefica
