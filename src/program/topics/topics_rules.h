// The topic screens' rules as pure functions: the chooser's moves, over entries that form
// three columns of eight, and what lies under the pointer on the chooser and the text page.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "machine/devices.h"
#include "program/app/pointing.h"
#include "program/app/topics_state.h"
#include "program/topics/topics_viewer.h"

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

// The chooser's frame around an entry: (frame_x, frame_y) to (frame_x + 189, frame_y + 14).
inline constexpr int frame_width = 189;
inline constexpr int frame_height = 14;

// The shortest run of cursor presses that brings the chooser's frame from `from` to entry
// `to` (1..24), by the chooser's own moves.
inline std::vector<KeyPress> chooser_presses(TopicSelection from, int to) {
    constexpr std::array<std::pair<int, KeyPress>, 4> keys = {{{event_up, key_up},
                                                               {event_down, key_down},
                                                               {event_left, key_left},
                                                               {event_right, key_right}}};
    // Breadth first over the 24 selections, remembering the press that first reached each.
    std::array<TopicSelection, 25> seen{};
    std::array<int, 25> came_by{};  // index into `keys`, -1 for the start
    std::array<int, 25> came_from{};
    std::array<bool, 25> reached{};
    std::array<int, 25> queue{};
    int head = 0, tail = 0;
    reached[static_cast<std::size_t>(from.selected_entry)] = true;
    seen[static_cast<std::size_t>(from.selected_entry)] = from;
    came_by[static_cast<std::size_t>(from.selected_entry)] = -1;
    queue[static_cast<std::size_t>(tail++)] = from.selected_entry;
    while (head < tail) {
        const int e = queue[static_cast<std::size_t>(head++)];
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const TopicSelection next =
                chooser_move(seen[static_cast<std::size_t>(e)], keys[k].first);
            const auto n = static_cast<std::size_t>(next.selected_entry);
            if (reached[n]) continue;
            reached[n] = true;
            seen[n] = next;
            came_by[n] = static_cast<int>(k);
            came_from[n] = e;
            queue[static_cast<std::size_t>(tail++)] = next.selected_entry;
        }
    }
    std::vector<KeyPress> presses;
    for (int e = to; came_by[static_cast<std::size_t>(e)] >= 0;
         e = came_from[static_cast<std::size_t>(e)])
        presses.insert(presses.begin(),
                       keys[static_cast<std::size_t>(came_by[static_cast<std::size_t>(e)])].second);
    return presses;
}

// What a press at display pixel (x, y) of the waiting chooser chooses: the place whose
// frame would stand there (the presses that bring the frame to it, or Enter on the framed
// one).
inline std::optional<PointerTarget> chooser_target(TopicSelection s, int x, int y) {
    for (int c = 0; c < 3; ++c) {
        const int left = frame_column_x[c];
        if (x < left || x > left + frame_width || y < frame_top_y) continue;
        const int r = (y - frame_top_y) / frame_row_step;
        if (r > 7 || y - frame_top_y - r * frame_row_step > frame_height) return std::nullopt;
        return PointerTarget{chooser_presses(s, c * 8 + r + 1), key_enter, true, false};
    }
    return std::nullopt;
}

// What a press at (x, y) of the waiting text page chooses: a command of the key line on
// show (`printed`: the shorter form a finished print leaves), written as groups apart by
// blanks, "L - ...", "I - ...", "ESC - ...", each the key it names. The key box around
// the line takes the presses above and below it.
inline std::optional<PointerTarget> text_page_target(bool printed, int x, int y) {
    constexpr int box_top = 165, box_bottom = 177;  // inside the key box
    if (y < box_top || y > box_bottom) return std::nullopt;
    const std::string_view line = printed ? printed_key_line : viewer_key_line;
    const std::optional<KeyPress> key = command_at(line, x / 8 - (key_line_column - 1));
    if (!key) return std::nullopt;
    return PointerTarget{{}, *key};
}

}  // namespace ondefica
