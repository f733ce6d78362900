// The entry points of the program's screens.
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
void menu_first_entry(App& app);
void menu_reentry(App& app);

// The title sequence that opens the program.
void title_sequence(App& app);

// Topic screens (options 1 to 4).
void chooser_start(App& app);
void viewer_start(App& app);
void viewer_key_loop(App& app);
void map_locator(App& app);
void printing_start(App& app);
// The program's single error handler: a printer that is not ready.
void printer_fault_handler(App& app);

// Option 5: the place search on the world map.
void place_search(App& app);
// The search's movement keys armed again and the target put back (after the panel).
void search_moves(App& app);
// Option 6: the relief charts.
void show_chart_screen(App& app);
// Option 7: the questionnaire.
void questionnaire(App& app);
// Option 8: the instructions.
void instructions(App& app);

// Waits for a key at check points; Esc goes to the main menu, any other key is returned.
std::string wait_key_or_menu(App& app);

// One line that names a data file that could not be read: missing or damaged.
std::string file_problem(std::string_view name, PictureError error);

}  // namespace ondefica
