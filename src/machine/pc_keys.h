// The PC's keyboard: a key press, the scan codes of the keys the program and its hosts
// know, and one table of the keys that have a name. The script and every host share it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondefica {

// One key press as the keyboard gives it: a character, or character 0 and a scan code.
struct KeyPress {
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    bool operator==(const KeyPress&) const = default;
};

// Scan codes.
inline constexpr std::uint8_t scan_esc = 1;
inline constexpr std::uint8_t scan_backspace = 14;
inline constexpr std::uint8_t scan_tab = 15;
inline constexpr std::uint8_t scan_enter = 28;
inline constexpr std::uint8_t scan_space = 57;
inline constexpr std::uint8_t scan_f1 = 59;  // F2 .. F10 follow
inline constexpr std::uint8_t scan_home = 71;
inline constexpr std::uint8_t scan_up = 72;
inline constexpr std::uint8_t scan_page_up = 73;
inline constexpr std::uint8_t scan_left = 75;
inline constexpr std::uint8_t scan_right = 77;
inline constexpr std::uint8_t scan_end = 79;
inline constexpr std::uint8_t scan_down = 80;
inline constexpr std::uint8_t scan_page_down = 81;
inline constexpr std::uint8_t scan_insert = 82;
inline constexpr std::uint8_t scan_delete = 83;

// The presses of the keys that have no character of their own, and of those whose
// character is a control code.
inline constexpr KeyPress key_up{0, scan_up};
inline constexpr KeyPress key_down{0, scan_down};
inline constexpr KeyPress key_left{0, scan_left};
inline constexpr KeyPress key_right{0, scan_right};
inline constexpr KeyPress key_enter{13, scan_enter};
inline constexpr KeyPress key_esc{27, scan_esc};
inline constexpr KeyPress key_space{32, scan_space};
inline constexpr KeyPress key_tab{9, scan_tab};
inline constexpr KeyPress key_backspace{8, scan_backspace};
inline constexpr KeyPress key_home{0, scan_home};
inline constexpr KeyPress key_end{0, scan_end};
inline constexpr KeyPress key_page_up{0, scan_page_up};
inline constexpr KeyPress key_page_down{0, scan_page_down};
inline constexpr KeyPress key_insert{0, scan_insert};
inline constexpr KeyPress key_delete{0, scan_delete};

// Function key n (1..10).
constexpr KeyPress function_key(int n) {
    return {0, static_cast<std::uint8_t>(scan_f1 + n - 1)};
}

struct NamedKey {
    std::string_view name;
    KeyPress press;
};

// The keys by the names the script (and the tests) give them.
inline constexpr std::array<NamedKey, 25> named_keys = {{
    {"UP", key_up},
    {"DOWN", key_down},
    {"LEFT", key_left},
    {"RIGHT", key_right},
    {"ENTER", key_enter},
    {"ESC", key_esc},
    {"SPACE", key_space},
    {"TAB", key_tab},
    {"BACKSPACE", key_backspace},
    {"HOME", key_home},
    {"END", key_end},
    {"PGUP", key_page_up},
    {"PGDN", key_page_down},
    {"INS", key_insert},
    {"DEL", key_delete},
    {"F1", function_key(1)},
    {"F2", function_key(2)},
    {"F3", function_key(3)},
    {"F4", function_key(4)},
    {"F5", function_key(5)},
    {"F6", function_key(6)},
    {"F7", function_key(7)},
    {"F8", function_key(8)},
    {"F9", function_key(9)},
    {"F10", function_key(10)},
}};

// The press of a named key; nothing for a name not in the table.
constexpr std::optional<KeyPress> named_key(std::string_view name) {
    for (const NamedKey& k : named_keys)
        if (k.name == name) return k.press;
    return std::nullopt;
}

}  // namespace ondefica
