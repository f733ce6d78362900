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
    bool printer_off = false;  // the settings named a printer that cannot be used: none on line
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

// How a settings line went: its option set, no such setting, or a value it does not take
// (what it takes then in `expected`, in the host's language).
enum class SettingApplied { ok, unknown, bad };
SettingApplied apply_setting(const std::string& name, const std::string& value,
                             HostOptions& options, std::string& expected);

// A path with a leading "~/" or "$HOME/" (or that alone) in the home folder; nothing, with
// the reason in `error`, when it asks for the home folder and HOME is not set.
std::optional<std::string> expand_home(const std::string& path, std::string& error);

// A printer setting with the home folder expanded in its path (raw:PATH, pdf:PATH or a
// bare PATH); nothing, with the reason in `error`, as expand_home.
std::optional<std::string> expand_printer(const std::string& setting, std::string& error);

// Where the settings file is: ondefica/ondefica.conf in $XDG_CONFIG_HOME when that is an
// absolute path, else in ~/.config; empty when neither is known.
std::string settings_path();

// Reads "YYYY-MM-DD HH:MM:SS" as seconds since 1970 (the wall clock taken as is).
std::optional<long long> parse_clock(const std::string& text);

// The usage text for --help, in the host's language.
std::string usage_text();

}  // namespace ondefica
