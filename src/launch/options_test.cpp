// The host's command line.
#include "launch/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ondefica {
namespace {

TEST(Options, EachOptionSetsItsField) {
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const HostOptions&)> holds;
        const char* what;
    } cases[] = {
        {{},
         [](const HostOptions& o) { return !o.headless && o.scale == 0 && !o.clock; },
         "defaults"},
        {{"--headless"}, [](const HostOptions& o) { return o.headless; }, "headless"},
        {{"--script", "run.txt"},
         [](const HostOptions& o) { return o.script == "run.txt" && o.headless; },
         "a script implies headless"},
        {{"--fast"}, [](const HostOptions& o) { return o.fast; }, "fast"},
        {{"--mute"}, [](const HostOptions& o) { return o.mute; }, "mute"},
        {{"--fullscreen"}, [](const HostOptions& o) { return o.fullscreen; }, "fullscreen"},
        {{"--help"}, [](const HostOptions& o) { return o.help; }, "help"},
        {{"-h"}, [](const HostOptions& o) { return o.help; }, "short help"},
        {{"--version"}, [](const HostOptions& o) { return o.version; }, "version"},
        {{"--data", "some/dir"}, [](const HostOptions& o) { return o.data == "some/dir"; }, "data"},
        {{"--printer", "pdf:out.pdf"},
         [](const HostOptions& o) { return o.printer == "pdf:out.pdf"; },
         "printer"},
        {{"--sound-log", "s.log"},
         [](const HostOptions& o) { return o.sound_log == "s.log"; },
         "sound log"},
        {{"--scale", "3"}, [](const HostOptions& o) { return o.scale == 3; }, "scale"},
        {{"--scale", "16"}, [](const HostOptions& o) { return o.scale == 16; }, "largest scale"},
        {{}, [](const HostOptions& o) { return o.scaling == "sharp"; }, "sharp by default"},
        {{"--scaling", "integer"},
         [](const HostOptions& o) { return o.scaling == "integer"; },
         "scaling"},
        {{"--clock", "2025-12-18 12:00:00"},
         [](const HostOptions& o) { return o.clock == 1766059200; },
         "clock"},
        {{"--fast", "--mute", "--data", "d", "--headless"},
         [](const HostOptions& o) { return o.fast && o.mute && o.data == "d" && o.headless; },
         "several"},
        {{"--data", "a", "--data", "b"},
         [](const HostOptions& o) { return o.data == "b"; },
         "the last one counts"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto o = parse_options(c.args, error);
        ASSERT_TRUE(o) << c.what << ": " << error;
        EXPECT_TRUE(c.holds(*o)) << c.what;
        EXPECT_EQ(error, "") << c.what;
    }
}

TEST(Options, ABadOptionOrValueIsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--nope"}, "unknown option: --nope"},
        {{"-x"}, "unknown option: -x"},
        {{"--fast", "stray"}, "unknown option: stray"},
        {{"--script"}, "option --script needs a value"},
        {{"--data", ""}, "option --data needs a value"},
        {{"--printer"}, "option --printer needs a value"},
        {{"--sound-log"}, "option --sound-log needs a value"},
        {{"--scale"}, "option --scale needs a value"},
        {{"--scaling", "nearest"}, "bad value for --scaling: nearest (sharp, integer or smooth)"},
        {{"--clock"}, "option --clock needs a value"},
        {{"--scale", "0"}, "bad value for --scale: 0 (a whole number from 1 to 16)"},
        {{"--scale", "17"}, "bad value for --scale: 17 (a whole number from 1 to 16)"},
        {{"--scale", "2x"}, "bad value for --scale: 2x (a whole number from 1 to 16)"},
        {{"--clock", "yesterday"},
         "bad value for --clock: yesterday (expected \"YYYY-MM-DD HH:MM:SS\")"},
        {{"--clock", "2025-04-31 10:00:00"},
         "bad value for --clock: 2025-04-31 10:00:00 (expected \"YYYY-MM-DD HH:MM:SS\")"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_options(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Options, ClockTextsAreCheckedWhole) {
    struct Case {
        const char* text;
        std::optional<long long> seconds;
    } cases[] = {
        {"1970-01-01 00:00:00", 0},
        {"2025-12-18 12:00:00", 1766059200},
        {"2024-02-29 23:59:59", 1709251199},
        {"2023-02-29 10:00:00", std::nullopt},
        {"2025-13-01 10:00:00", std::nullopt},
        {"2025-12-18 24:00:00", std::nullopt},
        {"2025-12-18 12:60:00", std::nullopt},
        {"2025-12-18 12:00", std::nullopt},
        {"2025-12-18 12:00:00 extra", std::nullopt},
        {"1969-12-31 23:59:59", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_clock(c.text), c.seconds) << c.text;
}

TEST(Options, TheUsageNamesEveryOption) {
    const std::string usage = usage_text();
    for (const char* name :
         {"--headless", "--script", "--fast", "--data", "--printer", "--mute", "--scale",
          "--fullscreen", "--sound-log", "--clock", "--help", "--version", "--scaling", "F12"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace ondefica
