// The main menu's rules as pure functions of its state, apart from the drawing: its moves,
// its arrows and what lies under the pointer.
#pragma once

#include <cstdlib>
#include <optional>

#include "program/app/pointing.h"

namespace ondefica {

// The layout the menu draws with (mode 1): the selection frame around the k-th name of the
// window (k from 0) runs from (133, 108 + 16k) to (282, 122 + 16k); the names stand at
// text rows 15, 17, 19 and 21; the scroll arrows at column 37 of rows 15 and 21.
inline constexpr int menu_frame_left = 133;
inline constexpr int menu_frame_width = 149;
inline constexpr int menu_frame_top = 108;
inline constexpr int menu_frame_height = 14;
inline constexpr int menu_row_step = 16;
inline constexpr int menu_up_arrow_row = 15;
inline constexpr int menu_down_arrow_row = 21;
inline constexpr int menu_arrow_column = 37;

// The selected option (1..9) and the first option of the four-name window (1..6).
struct MenuPosition {
    int choice = 1;
    int window_top = 1;
    bool operator==(const MenuPosition&) const = default;
};

// One step down (or up); at option 9 (or 1) nothing changes. The window scrolls when the
// choice would leave it.
constexpr MenuPosition menu_move(MenuPosition p, bool down) {
    if (down) {
        if (p.choice == 9) return p;
        ++p.choice;
        if (p.window_top + 4 == p.choice) ++p.window_top;
    } else {
        if (p.choice == 1) return p;
        --p.choice;
        if (p.window_top - 1 == p.choice) --p.window_top;
    }
    return p;
}

// What the marks write of the scroll arrows for an option: at 1 the down arrow and a blank
// where the up arrow goes; 2 to 4 only the down arrow; 5 to 8 both; at 9 a blank for the
// down arrow and nothing else.
enum class MenuArrows { down_blank_up, down, up_and_down, blank_down };

constexpr MenuArrows menu_arrows(int choice) {
    if (choice == 1) return MenuArrows::down_blank_up;
    if (choice <= 4) return MenuArrows::down;
    if (choice <= 8) return MenuArrows::up_and_down;
    return MenuArrows::blank_down;
}

// What a press at display pixel (x, y) of the waiting menu chooses: one of the window's
// four names (the arrow presses that move the selection there, or Enter on the selected
// one), or the up or down arrow's cell (whether or not the arrow is drawn there).
inline std::optional<PointerTarget> menu_target(MenuPosition p, int x, int y) {
    const auto in_cell = [&](int row, int column) {
        return x >= (column - 1) * 8 && x < column * 8 && y >= (row - 1) * 8 && y < row * 8;
    };
    if (in_cell(menu_up_arrow_row, menu_arrow_column))
        return PointerTarget{{}, key_up, false, true};
    if (in_cell(menu_down_arrow_row, menu_arrow_column))
        return PointerTarget{{}, key_down, false, true};
    if (x < menu_frame_left || x > menu_frame_left + menu_frame_width || y < menu_frame_top)
        return std::nullopt;
    const int k = (y - menu_frame_top) / menu_row_step;
    if (k > 3 || y - menu_frame_top - k * menu_row_step > menu_frame_height) return std::nullopt;
    const int option = p.window_top + k;
    PointerTarget t;
    t.moves.assign(static_cast<std::size_t>(std::abs(option - p.choice)),
                   option > p.choice ? key_down : key_up);
    t.choose = key_enter;
    t.double_enters = true;
    return t;
}

}  // namespace ondefica
