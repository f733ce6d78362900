#include "hosts/headless/script.h"

#include <cstdlib>
#include <sstream>

#include "machine/cp860.h"

namespace ondefica {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::optional<std::vector<KeyPress>> characters(const std::string& text) {
    const Cp860Conversion c = utf8_to_cp860(text);
    if (!c.ok()) return std::nullopt;
    std::vector<KeyPress> keys;
    for (const char ch : c.bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (b < 32) return std::nullopt;
        keys.push_back({b, 0});
    }
    return keys;
}

// A value as a message shows it: a long one cut, so that a message stays a line.
std::string quoted(const std::string& value) {
    constexpr std::size_t shown = 40;
    if (value.size() <= shown) return "'" + value + "'";
    return "'" + value.substr(0, shown) + "...' (" +
           translated(Message(N_("%s characters"), std::to_string(value.size()))) + ")";
}

// A plain decimal number: digits, with at most one point among them.
bool plain_decimal(const std::string& text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// A whole number from `low` to `high`, with an optional minus sign.
std::optional<int> whole_number(const std::string& text, int low, int high) {
    const std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
    if (text.size() <= digits || text.size() > digits + 6 ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    if (n < low || n > high) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace

std::optional<KeyPress> key_from_name(const std::string& name) {
    if (const auto press = named_key(name)) return press;
    const auto keys = characters(name);
    if (keys && keys->size() == 1) return keys->front();
    return std::nullopt;
}

std::optional<std::vector<ScriptCommand>> parse_script(const std::string& text,
                                                       const std::string& file_name,
                                                       std::string& error) {
    Message why;
    auto commands = parse_script(text, file_name, why);
    if (!commands) error = english(why);
    return commands;
}

std::optional<std::vector<ScriptCommand>> parse_script(const std::string& text,
                                                       const std::string& file_name,
                                                       Message& error) {
    std::vector<ScriptCommand> commands;
    // A byte-order mark some editors put first is no part of the script.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::istringstream in(text.rfind(bom, 0) == 0 ? text.substr(bom.size()) : text);
    std::string raw;
    int line_number = 0;
    while (std::getline(in, raw)) {
        ++line_number;
        // Each reason's pattern starts with the file and the line: "FILE:LINE: ...".
        const auto fail = [&](const char* pattern, const std::string& value = "") {
            error = Message(pattern, file_name, std::to_string(line_number), value);
            return std::nullopt;
        };
        std::string line = raw;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "#" starts a comment, except as the argument of key or type.
        std::string word;
        std::string rest;
        {
            const std::string t = trim(line);
            if (t.empty() || t[0] == '#') continue;
            const auto space = t.find(' ');
            word = t.substr(0, space);
            rest = space == std::string::npos ? "" : t.substr(space + 1);
        }
        if (word != "type" && word != "key") {
            const auto hash = rest.find('#');
            if (hash != std::string::npos) rest = rest.substr(0, hash);
            rest = trim(rest);
        } else if (word == "key") {
            rest = trim(rest);
        }
        ScriptCommand c;
        c.line = line_number;
        if (word == "wait") {
            char* end = nullptr;
            c.seconds = std::strtod(rest.c_str(), &end);
            if (!plain_decimal(rest) || *end != '\0' || !(c.seconds >= 0) || c.seconds > 1e6)
                return fail(N_("%s:%s: wait needs a number of seconds, got %s"), quoted(rest));
            c.kind = ScriptCommand::Kind::wait;
        } else if (word == "key") {
            const auto k = key_from_name(rest);
            if (!k) return fail(N_("%s:%s: unknown key name %s"), quoted(rest));
            c.kind = ScriptCommand::Kind::key;
            c.keys = {*k};
        } else if (word == "type") {
            const auto keys = characters(rest);
            if (!keys || keys->empty())
                return fail(N_("%s:%s: type needs printable text the keyboard can give"));
            c.kind = ScriptCommand::Kind::key;
            c.keys = *keys;
        } else if (word == "dump") {
            if (rest.empty()) return fail(N_("%s:%s: dump needs a path"));
            c.kind = ScriptCommand::Kind::dump;
            c.path = rest;
        } else if (word == "printer") {
            if (rest == "online") {
                c.kind = ScriptCommand::Kind::printer_online;
            } else if (rest == "offline") {
                c.kind = ScriptCommand::Kind::printer_offline;
            } else if (rest.rfind("fail-after", 0) == 0 &&
                       (rest.size() == 10 || rest[10] == ' ' || rest[10] == '\t')) {
                const std::string n = trim(rest.substr(10));
                // A whole number of bytes, up to a billion.
                const bool whole = !n.empty() && n.size() <= 10 &&
                                   n.find_first_not_of("0123456789") == std::string::npos;
                c.bytes = whole ? std::strtol(n.c_str(), nullptr, 10) : -1;
                if (!whole || c.bytes > 1'000'000'000)
                    return fail(N_("%s:%s: printer fail-after needs a number of bytes"));
                c.kind = ScriptCommand::Kind::printer_fail_after;
            } else {
                return fail(N_("%s:%s: printer takes online, offline or fail-after N"));
            }
        } else if (word == "click" || word == "dclick" || word == "rclick") {
            std::istringstream words(rest);
            std::string xs, ys, more;
            words >> xs >> ys >> more;
            const auto x = whole_number(xs, 0, 639);
            const auto y = whole_number(ys, 0, 199);
            if (!x || !y || !more.empty()) {
                error = Message(N_("%s:%s: %s needs a display pixel X Y (0 to 639, 0 to 199), "
                                   "got %s"),
                                file_name, std::to_string(line_number), word, quoted(rest));
                return std::nullopt;
            }
            c.kind = word == "rclick" ? ScriptCommand::Kind::rclick : ScriptCommand::Kind::click;
            c.x = *x;
            c.y = *y;
            c.clicks = word == "dclick" ? 2 : 1;
        } else if (word == "wheel") {
            const auto n = whole_number(rest, -100, 100);
            if (!n || *n == 0)
                return fail(
                    N_("%s:%s: wheel needs a number of notches (positive down, negative up), "
                       "got %s"),
                    quoted(rest));
            c.kind = ScriptCommand::Kind::wheel;
            c.notches = *n;
        } else if (word == "settle") {
            if (!rest.empty()) return fail(N_("%s:%s: settle takes no argument"));
            c.kind = ScriptCommand::Kind::settle;
        } else if (word == "expect-exit") {
            if (!rest.empty()) return fail(N_("%s:%s: expect-exit takes no argument"));
            c.kind = ScriptCommand::Kind::expect_exit;
        } else {
            return fail(N_("%s:%s: unknown command %s"), quoted(word));
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

}  // namespace ondefica
