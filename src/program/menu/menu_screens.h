// The main menu's entries and the title's; the wait for a key that leaves for the menu on
// Esc and the line that names a data file that could not be read, which every screen uses.
#pragma once

#include <string>
#include <string_view>

#include "program/app/program_state.h"

namespace ondefica {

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
