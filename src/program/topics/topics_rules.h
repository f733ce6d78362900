// The topic screens' rules as pure functions: the chooser's moves, over entries that form
// three columns of eight.
#pragma once

#include "machine/devices.h"
#include "program/app/topics_state.h"

namespace ondefica {

// The selection after a cursor event (11 up, 12 left, 13 right, 14 down). Up and down run
// through entries 1..24 as one ring, down each column and on to the top of the next; left
// and right keep the row and stop at the outer columns (the selection comes back as is).
constexpr TopicSelection chooser_move(TopicSelection s, int event) {
    switch (event) {
        case event_up:
            if (s.selected_entry == 1) return {24, frame_column_x[2], frame_bottom_y};
            if (s.selected_entry == 9) return {8, frame_column_x[0], frame_bottom_y};
            if (s.selected_entry == 17) return {16, frame_column_x[1], frame_bottom_y};
            return {s.selected_entry - 1, s.frame_x, s.frame_y - frame_row_step};
        case event_down:
            if (s.selected_entry == 24) return {1, frame_column_x[0], frame_top_y};
            if (s.selected_entry == 8) return {9, frame_column_x[1], frame_top_y};
            if (s.selected_entry == 16) return {17, frame_column_x[2], frame_top_y};
            return {s.selected_entry + 1, s.frame_x, s.frame_y + frame_row_step};
        case event_left:
            if (s.frame_x == frame_column_x[0]) return s;
            return {s.selected_entry - 8, s.frame_x - (frame_column_x[1] - frame_column_x[0]),
                    s.frame_y};
        case event_right:
            if (s.frame_x == frame_column_x[2]) return s;
            return {s.selected_entry + 8, s.frame_x + (frame_column_x[1] - frame_column_x[0]),
                    s.frame_y};
        default:
            return s;
    }
}

}  // namespace ondefica
