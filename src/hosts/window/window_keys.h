// The window's keys: which key of the desktop's keyboard is which key of the PC's.
#pragma once

#include <SDL.h>

#include <optional>

#include "machine/pc_keys.h"

namespace ondefica {

struct WindowKey {
    KeyPress press;
    bool keypad_digit = false;  // with Num Lock on, the key also types its digit
};

// The PC key of a desktop key (the keys the window keeps for itself are not here).
std::optional<WindowKey> pc_key_of(SDL_Keycode sym);

}  // namespace ondefica
