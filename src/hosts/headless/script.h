// The headless host's script: one command a line, "#" starts a comment.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/message.h"
#include "machine/pc_keys.h"

namespace ondefica {

struct ScriptCommand {
    enum class Kind {
        wait,
        key,
        dump,
        printer_online,
        printer_offline,
        printer_fail_after,
        expect_exit,
        click,   // a press and release of the primary button (twice for a double click)
        rclick,  // of the secondary button
        wheel,
        settle
    };
    Kind kind = Kind::wait;
    double seconds = 0;          // wait
    std::vector<KeyPress> keys;  // key (one), type (each character)
    std::string path;            // dump
    long bytes = 0;              // printer fail-after
    int x = 0, y = 0;            // click, rclick: a display pixel of the mode on show
    int clicks = 1;              // click: 2 for a double click
    int notches = 0;             // wheel: positive down, negative up
    int line = 0;
};

// The key press of a key name (UP, ENTER, F1, ...) or a single UTF-8 character.
std::optional<KeyPress> key_from_name(const std::string& name);

// Parses a script; on the first bad line, nothing, and `error` reads "FILE:LINE: reason".
std::optional<std::vector<ScriptCommand>> parse_script(const std::string& text,
                                                       const std::string& file_name,
                                                       Message& error);
// The same, with the reason in English.
std::optional<std::vector<ScriptCommand>> parse_script(const std::string& text,
                                                       const std::string& file_name,
                                                       std::string& error);

}  // namespace ondefica
