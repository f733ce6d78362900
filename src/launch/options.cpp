#include "launch/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "hosts/scaling/scaling.h"
#include "launch/language.h"

namespace ondefica {

std::optional<long long> parse_clock(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) !=
        6)
        return std::nullopt;
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 ||
        s > 59 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    const std::time_t t = timegm(&tm);
    std::tm back{};
    gmtime_r(&t, &back);
    if (back.tm_mday != d) return std::nullopt;  // 31 April and the like
    return static_cast<long long>(t);
}

namespace {

// Sets an option from its value; false when the value is not one the option takes.
using Apply = bool (*)(HostOptions&, const std::string& value);

std::optional<long> whole_number(const std::string& text, long low, long high) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || n < low || n > high) return std::nullopt;
    return n;
}

// A switch's value: none (given bare) or yes/no in one of their usual spellings, in
// English or Portuguese.
std::optional<bool> switch_value(const std::string& text) {
    for (const char* yes : {"", "yes", "true", "on", "1", "sim", "verdadeiro"})
        if (text == yes) return true;
    for (const char* no : {"no", "false", "off", "0", "n\u00e3o", "nao", "falso"})
        if (text == no) return false;
    return std::nullopt;
}

template <bool HostOptions::*field>
bool set_switch(HostOptions& o, const std::string& v) {
    const auto on = switch_value(v);
    if (on) o.*field = *on;
    return on.has_value();
}

template <int HostOptions::*field, long low, long high>
bool set_whole(HostOptions& o, const std::string& v) {
    const auto n = whole_number(v, low, high);
    if (n) o.*field = static_cast<int>(*n);
    return n.has_value();
}

template <std::string HostOptions::*field>
bool set_text(HostOptions& o, const std::string& v) {
    o.*field = v;
    return true;
}

struct OptionRow {
    const char* name;        // the long option without its dashes, and the settings name
    char short_name;         // 0: none
    const char* value_name;  // nullptr: a switch, which takes no value or yes/no
    bool setting;            // may be given in the settings file
    Apply apply;
    const char* expected;  // what a bad value should have been
    const char* help;
};

// Every option of the host, in the order --help lists them.
const OptionRow option_rows[] = {
    {"headless", 0, nullptr, false, set_switch<&HostOptions::headless>, N_("yes or no"),
     N_("run without a window (with --script)")},
    {"script", 0, N_("FILE"), false, set_text<&HostOptions::script>, "",
     N_("drive the headless host with a script of keys and dumps")},
    {"fast", 0, nullptr, false, set_switch<&HostOptions::fast>, N_("yes or no"),
     N_("do not keep the emulated machine in step with real time")},
    {"data", 0, N_("DIR"), false, set_text<&HostOptions::data>, "",
     N_("folder of the data files (pictures, texts, questions)")},
    {"printer", 0, N_("DEST"), true,
     [](HostOptions& o, const std::string& v) {
         o.printer = v;
         o.printer_off = false;
         return true;
     },
     "", N_("where printing goes: a file or device, raw:PATH, pdf:PATH, lp[:QUEUE]")},
    {"mute", 0, nullptr, true, set_switch<&HostOptions::mute>, N_("yes or no"),
     N_("no sound (timing kept)")},
    {"volume", 0, "0-100", true, set_whole<&HostOptions::volume, 0, 100>,
     N_("a whole number from 0 to 100"), N_("loudness of the speaker (default 50)")},
    {"scale", 0, "N", true, set_whole<&HostOptions::scale, 1, 16>,
     N_("a whole number from 1 to 16"), N_("a window N x 200 pixels high (at least 640x480)")},
    {"scaling", 0, N_("HOW"), true,
     [](HostOptions& o, const std::string& v) {
         const auto scaling = scaling_named(v);
         if (!scaling) return false;
         o.scaling = *scaling;
         return true;
     },
     N_("sharp, integer or smooth"), N_("sharp (the default), integer or smooth pixels")},
    {"fullscreen", 0, nullptr, true, set_switch<&HostOptions::fullscreen>, N_("yes or no"),
     N_("start in full screen (Alt+Enter or F11 toggles)")},
    {"sound-log", 0, N_("FILE"), false, set_text<&HostOptions::sound_log>, "",
     N_("list every note, rest and tone with its start time")},
    {"clock", 0, N_("\"YYYY-MM-DD HH:MM:SS\""), false,
     [](HostOptions& o, const std::string& v) {
         o.clock = parse_clock(v);
         return o.clock.has_value();
     },
     N_("expected \"YYYY-MM-DD HH:MM:SS\""), N_("where the emulated clock starts")},
    {"help", 'h', nullptr, false, set_switch<&HostOptions::help>, N_("yes or no"),
     N_("show this text and end")},
    {"version", 'V', nullptr, false, set_switch<&HostOptions::version>, N_("yes or no"),
     N_("show the version and end")},
};

const OptionRow* find_row(const std::string& name) {
    for (const OptionRow& row : option_rows)
        if (name == row.name) return &row;
    return nullptr;
}

// Characters as a terminal shows them (UTF-8 continuation bytes take no column).
std::size_t columns(const std::string& s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::optional<HostOptions> parse_options(const std::vector<std::string>& args, std::string& error,
                                         HostOptions base) {
    HostOptions o = std::move(base);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionRow* row = nullptr;
        std::string written = a;  // the option as the message names it
        std::optional<std::string> value;
        if (a.size() == 2 && a[0] == '-' && a[1] != '-') {
            for (const OptionRow& r : option_rows)
                if (r.short_name == a[1]) row = &r;
        } else if (a.rfind("--", 0) == 0) {
            const auto equals = a.find('=');
            written = a.substr(0, equals);
            row = find_row(written.substr(2));
            if (equals != std::string::npos) value = a.substr(equals + 1);
        }
        if (!row) {
            error = format(tr("unknown option: %s"), written);
            return std::nullopt;
        }
        if (row->value_name && !value) {
            if (i + 1 < args.size()) value = args[++i];
        }
        if (row->value_name && (!value || value->empty())) {
            error = format(tr("option %s needs a value"), written);
            return std::nullopt;
        }
        if (!row->apply(o, value.value_or(""))) {
            error = format(tr("bad value for %s: %s (%s)"), written, *value, tr(row->expected));
            return std::nullopt;
        }
    }
    if (!o.script.empty()) o.headless = true;
    return o;
}

std::optional<std::string> expand_home(const std::string& path, std::string& error) {
    std::size_t name = 0;
    if (path == "~" || path.rfind("~/", 0) == 0)
        name = 1;
    else if (path == "$HOME" || path.rfind("$HOME/", 0) == 0)
        name = 5;
    if (name == 0) return path;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        error =
            format(tr("%s stands for the home folder, and HOME is not set"), path.substr(0, name));
        return std::nullopt;
    }
    return std::string(home) + path.substr(name);
}

std::optional<std::string> expand_printer(const std::string& setting, std::string& error) {
    if (setting == "lp" || setting.rfind("lp:", 0) == 0) return setting;
    std::string prefix;
    for (const char* kind : {"raw:", "pdf:"})
        if (setting.rfind(kind, 0) == 0) prefix = kind;
    const auto path = expand_home(setting.substr(prefix.size()), error);
    if (!path) return std::nullopt;
    return prefix + *path;
}

SettingApplied apply_setting(const std::string& name, const std::string& value,
                             HostOptions& options, std::string& expected) {
    const OptionRow* row = find_row(name);
    if (!row || !row->setting) return SettingApplied::unknown;
    if (row->apply(options, value)) return SettingApplied::ok;
    expected = tr(row->expected);
    return SettingApplied::bad;
}

std::string settings_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        folder = std::string(home) + "/.config";
    } else {
        return "";
    }
    return folder + "/ondefica/ondefica.conf";
}

std::string usage_text() {
    std::string out = format(tr("Usage: %s [options]\n"), "ondefica");
    for (const OptionRow& row : option_rows) {
        std::string left = std::string("  --") + row.name;
        if (row.short_name) left = std::string("  -") + row.short_name + ", --" + row.name;
        if (row.value_name) left += std::string(" ") + tr(row.value_name);
        const std::size_t width = columns(left);
        left += width < 22 ? std::string(22 - width, ' ') : std::string("  ");
        out += left + tr(row.help) + "\n";
    }
    out += tr("F12 in the window saves a screenshot in the pictures folder.\n");
    out += tr("Each option may also be written --name=value; a switch takes =no to turn it off.\n");
    const std::string settings = settings_path();
    out += format(tr("Settings (printer, mute, volume, scale, scaling, fullscreen): %s\n"),
                  settings.empty() ? std::string("~/.config/ondefica/ondefica.conf") : settings);
    return out;
}

}  // namespace ondefica
