#include "launch/options.h"

#include <cstdio>
#include <ctime>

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

std::optional<HostOptions> parse_options(const std::vector<std::string>& args, std::string& error) {
    HostOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--fast")
            o.fast = true;
        else if (a == "--mute")
            o.mute = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--data") {
            if (!value(o.data)) return std::nullopt;
        } else if (a == "--printer") {
            if (!value(o.printer)) return std::nullopt;
        } else if (a == "--sound-log") {
            if (!value(o.sound_log)) return std::nullopt;
        } else if (a == "--scale") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (*end != '\0' || n < 1 || n > 16) {
                error = "bad value for --scale: " + v + " (a whole number from 1 to 16)";
                return std::nullopt;
            }
            o.scale = static_cast<int>(n);
        } else if (a == "--scaling") {
            if (!value(o.scaling)) return std::nullopt;
            if (o.scaling != "sharp" && o.scaling != "integer" && o.scaling != "smooth") {
                error = "bad value for --scaling: " + o.scaling + " (sharp, integer or smooth)";
                return std::nullopt;
            }
        } else if (a == "--clock") {
            if (!value(v)) return std::nullopt;
            o.clock = parse_clock(v);
            if (!o.clock) {
                error = "bad value for --clock: " + v + " (expected \"YYYY-MM-DD HH:MM:SS\")";
                return std::nullopt;
            }
        } else {
            error = "unknown option: " + a;
            return std::nullopt;
        }
    }
    if (!o.script.empty()) o.headless = true;
    return o;
}

std::string usage_text() {
    return "Usage: ondefica [options]\n"
           "  --headless          run without a window (with --script)\n"
           "  --script FILE       drive the headless host with a script of keys and dumps\n"
           "  --fast              do not keep the emulated machine in step with real time\n"
           "  --data DIR          folder of the data files (pictures, texts, questions)\n"
           "  --printer DEST      where printing goes: a file or device, raw:PATH, pdf:PATH, "
           "lp[:QUEUE]\n"
           "  --mute              no sound (timing kept)\n"
           "  --scale N           a window N x 200 pixels high (at least 640x480)\n"
           "  --scaling HOW       sharp (the default), integer or smooth pixels\n"
           "  --fullscreen        start in full screen (Alt+Enter or F11 toggles)\n"
           "  F12 in the window   saves a screenshot in the pictures folder\n"
           "  --sound-log FILE    list every note, rest and tone with its start time\n"
           "  --clock \"YYYY-MM-DD HH:MM:SS\"  where the emulated clock starts\n"
           "  --help, --version\n";
}

}  // namespace ondefica
