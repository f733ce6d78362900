// The entries of the place search (option 5).
#pragma once

#include "program/app/program_state.h"

namespace ondefica {

// Option 5: the place search on the world map.
void search_start(App& app);
// The search's movement keys armed again and the target put back (after the panel).
void search_moves(App& app);

}  // namespace ondefica
