// The host's command line and its settings file (the program inside has neither).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/scaling/scaling.h"

namespace ondefica {

struct HostOptions {
    bool headless = false;
    std::string script;
    bool fast = false;
    std::string data;  // empty: the data folder beside the binary, else the installed one
    std::string printer;
    bool mute = false;
    int volume = 50;  // the speaker's loudness in the window, 0 to 100
    int scale = 0;    // 0: fit the desktop
    bool fullscreen = false;
    Scaling scaling = Scaling::sharp;  // how the picture fills the window
    std::string sound_log;
    std::optional<long long> clock;  // seconds since 1970 of the local time to start at
    bool help = false;
    bool version = false;
};

// Parses the arguments (without the program name) over `base`; on a bad option or value,
// nothing, with one line naming it in `error`. Each option is `--name value`,
// `--name=value`, or for a switch `--name` (`--name=no` turns it off); `-h` and `-V` are
// --help and --version.
std::optional<HostOptions> parse_options(const std::vector<std::string>& args, std::string& error,
                                         HostOptions base = {});

// Reads a settings file of `name = value` lines (blank lines and lines starting with # are
// skipped; the names are the options' allowed there: scale, fullscreen, printer, mute,
// volume) into `options`. Each line that cannot be used, and a file that exists but cannot
// be read, adds one message naming the file (and the line) to `problems`; the rest is used.
// A file that does not exist is no problem.
void read_settings(const std::string& path, HostOptions& options,
                   std::vector<std::string>& problems);

// The same, from the text of a settings file named `path`.
void read_settings_text(const std::string& text, const std::string& path, HostOptions& options,
                        std::vector<std::string>& problems);

// Where the settings file is: ondefica/ondefica.conf in $XDG_CONFIG_HOME when that is an
// absolute path, else in ~/.config; empty when neither is known.
std::string settings_path();

// Reads "YYYY-MM-DD HH:MM:SS" as seconds since 1970 (the wall clock taken as is).
std::optional<long long> parse_clock(const std::string& text);

// The usage text for --help, in the host's language.
std::string usage_text();

}  // namespace ondefica
