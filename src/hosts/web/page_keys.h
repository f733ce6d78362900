// The browser's keys as the PC's: a key event's `key` (what the key means) and `code` (where
// it sits) give the press the program sees. Plain C++, so that it is tested natively too.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "machine/cp860.h"
#include "machine/pc_keys.h"

namespace ondefica {

struct PageKey {
    std::string_view name;
    KeyPress press;
};

// The keypad's keys are its cursor and editing keys whatever Num Lock says (by `code`).
inline constexpr std::array<PageKey, 11> keypad_keys = {{
    {"Numpad8", key_up},
    {"Numpad2", key_down},
    {"Numpad4", key_left},
    {"Numpad6", key_right},
    {"Numpad7", key_home},
    {"Numpad1", key_end},
    {"Numpad9", key_page_up},
    {"Numpad3", key_page_down},
    {"Numpad0", key_insert},
    {"NumpadDecimal", key_delete},
    {"NumpadEnter", key_enter},
}};

// The keys without a character of their own, by `key`; the function keys F1 to F10 have
// the names the PC's table gives them.
inline constexpr std::array<PageKey, 15> named_page_keys = {{
    {"ArrowUp", key_up},
    {"ArrowDown", key_down},
    {"ArrowLeft", key_left},
    {"ArrowRight", key_right},
    {"Enter", key_enter},
    {"Escape", key_esc},
    {"Backspace", key_backspace},
    {"Tab", key_tab},
    {"Home", key_home},
    {"End", key_end},
    {"PageUp", key_page_up},
    {"PageDown", key_page_down},
    {"Insert", key_insert},
    {"Delete", key_delete},
    {" ", key_space},
}};

// The press of a key event; nothing for a key the program has no use for (Shift, F11, a
// dead key, a character without a byte in code page 860).
inline std::optional<KeyPress> page_key(std::string_view key, std::string_view code) {
    for (const PageKey& k : keypad_keys)
        if (k.name == code) return k.press;
    for (const PageKey& k : named_page_keys)
        if (k.name == key) return k.press;
    if (key.size() >= 2 && key[0] == 'F')
        if (const auto f = named_key(key)) return f;
    // One character as typed, Portuguese letters as their code page 860 bytes.
    const Cp860Conversion c = utf8_to_cp860(key);
    if (!c.ok() || c.bytes.size() != 1) return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(c.bytes[0]);
    if (byte < 32) return std::nullopt;
    return KeyPress{byte, 0};
}

}  // namespace ondefica
