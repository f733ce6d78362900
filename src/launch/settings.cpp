/*
 * Turns a settings file of name = value lines into changes of a HostOptions. read_settings judges
 * the file as a whole (kind, size, text or not) and hands its content to read_settings_text, which
 * takes it line by line. Each line is tried on a copy of the options, and the copy replaces them
 * only after apply_setting and check_setting have both accepted it, so a refused line leaves no
 * half-made change. Failures are gathered as messages in `problems`, and both functions return
 * nothing.
 */
#include "launch/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "launch/language.h"
#include "machine/data_files.h"
#include "paper/destinations.h"

namespace ondefica {

namespace {

// Strips carriage returns too, so a file with CR LF line ends reads like one with LF alone. Text
// made only of blanks gives "".
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r");
    // For " a b " first is 1 and last is 3, so three characters from 1 are kept: "a b".
    return s.substr(first, last - first + 1);
}

// A value as a message shows it: a long one cut, so that a message stays a line.
std::string shown(const std::string& value) {
    constexpr std::size_t longest = 40;
    if (value.size() <= longest) return value;
    // Steps back while the byte at the cut continues a UTF-8 character, so none is split. With a
    // two-byte character at bytes 39 and 40, the cut moves from 40 to 39 and the character is
    // dropped whole.
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return value.substr(0, cut) + "...";
}

// The problems named one by one; the lines past these are counted in one message.
constexpr std::size_t problems_named = 10;

// Why the settings value cannot be used as the window's command line would not: the
// printer must name a destination the window can print on.
std::string check_setting(const std::string& name, HostOptions& trial) {
    if (name != "printer") return "";
    std::string error;
    const auto expanded = expand_printer(trial.printer, error);
    if (!expanded) return error;
    // The expanded form stays in `trial`, so it is what the caller stores when the check passes.
    trial.printer = *expanded;
    if (!printer_destination(trial.printer, PrinterHost::window, error)) return error;
    return "";
}

}  // namespace

void read_settings_text(const std::string& text, const std::string& path, HostOptions& options,
                        std::vector<std::string>& problems) {
    // A byte-order mark some editors put first is no part of the first line.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // rfind with position 0 can match only at the very start, which makes it a starts-with test.
    std::istringstream in(text.rfind(bom, 0) == 0 ? text.substr(bom.size()) : text);
    std::string line;
    std::size_t unnamed = 0;
    // The limit counts messages already in `problems` when the call began. Starting from an empty
    // list, 13 bad lines give ten messages and a closing one that counts the other 3.
    const auto problem = [&](int number, const std::string& why) {
        if (problems.size() < problems_named)
            problems.push_back(format(tr("%s:%s: %s"), path, std::to_string(number), why));
        else
            ++unnamed;
    };
    // Blank and comment lines are numbered too, so a message gives the line an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // The first = splits the line, so a value may itself contain one: "a=b=c" is the name "a"
        // with the value "b=c".
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            problem(number, tr("not a line of the form name = value"));
            continue;
        }
        const std::string name = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        HostOptions trial = options;
        std::string expected;
        // An empty value does not go to apply_setting; ok here only carries the line to the
        // message for a missing value.
        const SettingApplied applied =
            value.empty() ? SettingApplied::ok : apply_setting(name, value, trial, expected);
        if (applied == SettingApplied::unknown) {
            problem(number, format(tr("unknown setting: %s"), shown(name)));
            continue;
        }
        if (value.empty()) {
            problem(number, format(tr("the setting %s has no value"), name));
            continue;
        }
        if (applied == SettingApplied::bad) {
            problem(number, format(tr("bad value for %s: %s (%s)"), name, shown(value), expected));
            continue;
        }
        if (const std::string why = check_setting(name, trial); !why.empty()) {
            problem(number, format(tr("bad value for %s: %s (%s)"), name, shown(value), why));
            // A printer that cannot be used is none: never the system's default instead.
            options.printer.clear();
            // Written to `options` directly because `trial` is dropped. A printer set by an
            // earlier line is cleared as well.
            options.printer_off = true;
            continue;
        }
        options = std::move(trial);
    }
    if (unnamed > 0)
        problems.push_back(
            format(tr("%s: %s more lines cannot be used"), path, std::to_string(unnamed)));
}

void read_settings(const std::string& path, HostOptions& options,
                   std::vector<std::string>& problems) {
    constexpr std::size_t longest = 64 * 1024;
    const auto refuse = [&](const std::string& why) {
        problems.push_back(format(tr("%s: %s; the defaults are used"), path, why));
    };
    struct stat st {};
    // Sorting out folders and special files before the read gives each its own message.
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;  // no settings: the defaults
        refuse(format(tr("cannot read the settings file: %s"), std::strerror(errno)));
        return;
    }
    if (S_ISDIR(st.st_mode)) return refuse(tr("the settings file is a folder"));
    if (!S_ISREG(st.st_mode)) return refuse(tr("the settings file is not a plain file"));
    std::vector<std::uint8_t> bytes;
    // read_data_file can refuse a folder or special file without a failed system call. The zero
    // lets the message below tell that case from a real error, should the file change after the
    // stat above.
    errno = 0;
    // One byte more than allowed is asked for, so that an oversized file shows itself: 65536 bytes
    // pass, 65537 are refused.
    if (read_data_file(path, longest + 1, bytes) != DataFileRead::ok) {
        const int why = errno;
        return refuse(format(tr("cannot read the settings file: %s"),
                             why ? std::strerror(why) : tr("not a plain file")));
    }
    if (bytes.size() > longest) return refuse(tr("the settings file is larger than 64 KiB"));
    const std::string text(bytes.begin(), bytes.end());
    if (!looks_like_text(text)) return refuse(tr("the settings file is not text"));
    read_settings_text(text, path, options, problems);
}

}  // namespace ondefica
