// The main menu's rules as pure functions of its state, apart from the drawing: its moves
// and its arrows.
#pragma once

namespace ondefica {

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

}  // namespace ondefica
