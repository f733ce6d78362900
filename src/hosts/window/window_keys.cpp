// The window's key table: the desktop's arrows, keypad, editing and function keys as the
// PC's.
#include "hosts/window/window_keys.h"

namespace ondefica {

// Scans a fixed table by keycode, without looking at modifiers. The host's on_key_down sends the
// press found here straight to the program, so a key that also types text would arrive twice if
// added without keypad_digit.
std::optional<WindowKey> pc_key_of(SDL_Keycode sym) {
    struct Map {
        SDL_Keycode sym;
        KeyPress press;
        // Lets on_key_down drop the text event that follows under Num Lock; otherwise keypad 8
        // would give both key_up and the character 8.
        bool keypad_digit;
    };
    static constexpr Map keys[] = {
        {SDLK_UP, key_up, false},
        {SDLK_KP_8, key_up, true},
        {SDLK_DOWN, key_down, false},
        {SDLK_KP_2, key_down, true},
        {SDLK_LEFT, key_left, false},
        {SDLK_KP_4, key_left, true},
        {SDLK_RIGHT, key_right, false},
        {SDLK_KP_6, key_right, true},
        {SDLK_RETURN, key_enter, false},
        {SDLK_KP_ENTER, key_enter, false},
        {SDLK_ESCAPE, key_esc, false},
        {SDLK_BACKSPACE, key_backspace, false},
        {SDLK_TAB, key_tab, false},
        {SDLK_HOME, key_home, false},
        {SDLK_KP_7, key_home, true},
        {SDLK_END, key_end, false},
        {SDLK_KP_1, key_end, true},
        {SDLK_PAGEUP, key_page_up, false},
        {SDLK_KP_9, key_page_up, true},
        {SDLK_PAGEDOWN, key_page_down, false},
        {SDLK_KP_3, key_page_down, true},
        {SDLK_INSERT, key_insert, false},
        {SDLK_DELETE, key_delete, false},
        {SDLK_F1, function_key(1), false},
        {SDLK_F2, function_key(2), false},
        {SDLK_F3, function_key(3), false},
        {SDLK_F4, function_key(4), false},
        {SDLK_F5, function_key(5), false},
        {SDLK_F6, function_key(6), false},
        {SDLK_F7, function_key(7), false},
        {SDLK_F8, function_key(8), false},
        {SDLK_F9, function_key(9), false},
        {SDLK_F10, function_key(10), false},
    };
    // Each keycode has one row, so the order of rows is free: SDLK_KP_8 gives key_up with
    // keypad_digit true.
    for (const Map& m : keys)
        if (m.sym == sym) return WindowKey{m.press, m.keypad_digit};
    // Letters and digits of the main keyboard end here; the host takes their characters from
    // SDL_TEXTINPUT instead.
    return std::nullopt;
}

}  // namespace ondefica
