#include "hosts/web/page_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ondefica {
namespace {

struct KeyCase {
    const char* key;
    const char* code;
    std::optional<KeyPress> press;
};

TEST(PageKeys, BrowserKeysBecomeThePcKeysTheProgramKnows) {
    const KeyCase cases[] = {
        {"ArrowUp", "ArrowUp", key_up},
        {"ArrowLeft", "ArrowLeft", key_left},
        // The keypad: with Num Lock on its keys mean digits; they stay the cursor keys.
        {"8", "Numpad8", key_up},
        {"2", "Numpad2", key_down},
        {"ArrowRight", "Numpad6", key_right},
        {"Enter", "NumpadEnter", key_enter},
        {"Enter", "Enter", key_enter},
        {"Escape", "Escape", key_esc},
        {"Backspace", "Backspace", key_backspace},
        {"Tab", "Tab", key_tab},
        {" ", "Space", key_space},
        {"F1", "F1", function_key(1)},
        {"F10", "F10", function_key(10)},
        // Letters as typed, in either case; Portuguese letters in code page 860.
        {"s", "KeyS", KeyPress{'s', 0}},
        {"N", "KeyN", KeyPress{'N', 0}},
        {"ç", "Semicolon", KeyPress{0x87, 0}},
        {"ã", "KeyA", KeyPress{0x84, 0}},
        {"É", "KeyE", KeyPress{0x90, 0}},
        {"õ", "KeyO", KeyPress{0x94, 0}},
        {"1", "Digit1", KeyPress{'1', 0}},
        // Keys the program has no use for, and characters code page 860 lacks.
        {"Shift", "ShiftLeft", std::nullopt},
        {"F11", "F11", std::nullopt},
        {"F12", "F12", std::nullopt},
        {"Dead", "BracketRight", std::nullopt},
        {"€", "KeyE", std::nullopt},
        {"ab", "KeyA", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.code);
        const std::optional<KeyPress> got = page_key(c.key, c.code);
        ASSERT_EQ(got.has_value(), c.press.has_value());
        if (got) {
            EXPECT_EQ(got->ch, c.press->ch);
            EXPECT_EQ(got->scan, c.press->scan);
        }
    }
}

}  // namespace
}  // namespace ondefica
