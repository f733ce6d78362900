// Start-up and the dispatch of the menu's options, which go to every screen.
#pragma once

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

}  // namespace ondefica
