// State of the place search on the world map.
#pragma once

#include "machine/screen.h"

namespace ondefica {

struct SearchState {
    int target_x = 0;
    int target_y = 0;
    int placed_x = 0;
    int placed_y = 0;
    int target_moved = 1;
    Block target_block;
    Block under_target_block;
    int panel_x = 428;
    bool panel_open = false;  // the result panel is on the screen
    int list_row = 3;
    int list_column = 56;
    Block under_panel_block;
};

}  // namespace ondefica
