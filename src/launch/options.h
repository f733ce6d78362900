// The host's command line (the program inside has none).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ondefica {

struct HostOptions {
    bool headless = false;
    std::string script;
    bool fast = false;
    std::string data;  // empty: the data folder beside the binary, else the installed one
    std::string printer;
    bool mute = false;
    int scale = 0;  // 0: fit the desktop
    bool fullscreen = false;
    std::string scaling = "sharp";  // how the picture fills the window: sharp, integer, smooth
    std::string sound_log;
    std::optional<long long> clock;  // seconds since 1970 of the local time to start at
    bool help = false;
    bool version = false;
};

// Parses the arguments (without the program name); on a bad option or value, nothing,
// with one line naming it in `error`.
std::optional<HostOptions> parse_options(const std::vector<std::string>& args, std::string& error);

// Reads "YYYY-MM-DD HH:MM:SS" as seconds since 1970 (the wall clock taken as is).
std::optional<long long> parse_clock(const std::string& text);

// The usage text for --help.
std::string usage_text();

}  // namespace ondefica
