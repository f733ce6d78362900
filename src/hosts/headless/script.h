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
        expect_exit
    };
    Kind kind = Kind::wait;
    double seconds = 0;          // wait
    std::vector<KeyPress> keys;  // key (one), type (each character)
    std::string path;            // dump
    long bytes = 0;              // printer fail-after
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
