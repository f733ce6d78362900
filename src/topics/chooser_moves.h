// The chooser's moves as a pure function: the entries form three columns of eight.
#pragma once

#include "machine/devices.h"
#include "topics/topic_state.h"

namespace ondefica {

// The selection after a cursor event (11 up, 12 left, 13 right, 14 down). Up and down run
// through entries 1..24 as one ring, down each column and on to the top of the next; left
// and right keep the row and stop at the outer columns (the selection comes back as is).
constexpr TopicSelection chooser_move(TopicSelection s, int event) {
    switch (event) {
        case event_up:
            if (s.selected_entry == 1) return {24, 428, 124};
            if (s.selected_entry == 9) return {8, 28, 124};
            if (s.selected_entry == 17) return {16, 228, 124};
            return {s.selected_entry - 1, s.frame_x, s.frame_y - 16};
        case event_down:
            if (s.selected_entry == 24) return {1, 28, 12};
            if (s.selected_entry == 8) return {9, 228, 12};
            if (s.selected_entry == 16) return {17, 428, 12};
            return {s.selected_entry + 1, s.frame_x, s.frame_y + 16};
        case event_left:
            if (s.frame_x == 28) return s;
            return {s.selected_entry - 8, s.frame_x - 200, s.frame_y};
        case event_right:
            if (s.frame_x == 428) return s;
            return {s.selected_entry + 8, s.frame_x + 200, s.frame_y};
        default:
            return s;
    }
}

}  // namespace ondefica
