// State shared by the topic screens: the category's places and the selection.
#pragma once

#include <array>
#include <string>

#include "program/tables/place_catalogue.h"

namespace ondefica {

// The chooser's frame: its left edge in each of the three columns, its top in the first
// and the last of the eight rows, and the step from row to row.
inline constexpr int frame_column_x[3] = {28, 228, 428};
inline constexpr int frame_top_y = 12;
inline constexpr int frame_row_step = 16;
inline constexpr int frame_bottom_y = frame_top_y + 7 * frame_row_step;

// The entry under the chooser's frame and the frame's top-left corner.
struct TopicSelection {
    int selected_entry = 1;
    int frame_x = frame_column_x[0];
    int frame_y = frame_top_y;
};

// Kept from the chooser's start until the return to the main menu.
struct TopicsState {
    std::array<PlaceRecord, places_per_category> category_places{};
    TopicSelection selection;
    // A line for the text page to show for a moment on its key row (a continent map that
    // could not be read).
    std::string page_message;
    // Whether the text page's key line is the shorter form a finished print leaves.
    bool printed_key_line = false;
};

}  // namespace ondefica
