// The host's command line.
#include "launch/options.h"
#include "launch/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/language.h"
#include "support/temp_folder.h"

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
        {{}, [](const HostOptions& o) { return o.scaling == Scaling::sharp; }, "sharp by default"},
        {{"--scaling", "integer"},
         [](const HostOptions& o) { return o.scaling == Scaling::integer; },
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
        {{"--scale=3"}, [](const HostOptions& o) { return o.scale == 3; }, "scale=3"},
        {{"--data=a=b"}, [](const HostOptions& o) { return o.data == "a=b"; }, "= in the value"},
        {{"--clock=2025-12-18 12:00:00"},
         [](const HostOptions& o) { return o.clock == 1766059200; },
         "clock="},
        {{"--mute=yes"}, [](const HostOptions& o) { return o.mute; }, "mute=yes"},
        {{"--mute", "--mute=no"}, [](const HostOptions& o) { return !o.mute; }, "mute=no"},
        {{"--fullscreen=off"}, [](const HostOptions& o) { return !o.fullscreen; }, "=off"},
        {{"--volume", "0"}, [](const HostOptions& o) { return o.volume == 0; }, "volume 0"},
        {{"--volume=100"}, [](const HostOptions& o) { return o.volume == 100; }, "volume 100"},
        {{}, [](const HostOptions& o) { return o.volume == 50; }, "default volume"},
        {{"-V"}, [](const HostOptions& o) { return o.version; }, "short version"},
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
        {{"--scale="}, "option --scale needs a value"},
        {{"--scale=x"}, "bad value for --scale: x (a whole number from 1 to 16)"},
        {{"--volume", "101"}, "bad value for --volume: 101 (a whole number from 0 to 100)"},
        {{"--volume=-1"}, "bad value for --volume: -1 (a whole number from 0 to 100)"},
        {{"--mute=maybe"}, "bad value for --mute: maybe (yes or no)"},
        {{"--nope=3"}, "unknown option: --nope"},
        {{"-v"}, "unknown option: -v"},
        {{"-"}, "unknown option: -"},
        {{"---scale"}, "unknown option: ---scale"},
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
    for (const char* name : {"--headless", "--script", "--fast", "--data", "--printer", "--mute",
                             "--volume", "--scale", "--scaling", "--fullscreen", "--sound-log",
                             "--clock", "-h, --help", "-V, --version", "F12"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

TEST(Settings, EachLineSetsItsOptionOrIsNamed) {
    const std::string text =
        "# the window as I like it\n"
        "\n"
        "scale = 3\n"
        "  fullscreen=yes  \n"
        "printer = pdf:out put.pdf\n"
        "mute = no\n"
        "volume = 120\n"
        "colour = green\n"
        "data = /elsewhere\n"
        "just words\n"
        "scale =\n"
        "volume = 20\r\n";
    HostOptions o;
    o.mute = true;
    std::vector<std::string> problems;
    read_settings_text(text, "my.conf", o, problems);
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.printer, "pdf:out put.pdf");
    EXPECT_FALSE(o.mute);
    EXPECT_EQ(o.volume, 20);
    EXPECT_EQ(o.data, "") << "the data folder is no setting";
    const std::vector<std::string> expected = {
        "my.conf:7: bad value for volume: 120 (a whole number from 0 to 100)",
        "my.conf:8: unknown setting: colour",
        "my.conf:9: unknown setting: data",
        "my.conf:10: not a line of the form name = value",
        "my.conf:11: the setting scale has no value",
    };
    EXPECT_EQ(problems, expected);
}

TEST(Settings, TheCommandLineCountsOverTheFile) {
    HostOptions settings;
    std::vector<std::string> problems;
    read_settings_text("scale = 2\nmute = yes\nvolume = 10\n", "s.conf", settings, problems);
    ASSERT_TRUE(problems.empty());
    std::string error;
    const auto o = parse_options({"--scale=4", "--mute=no"}, error, settings);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scale, 4);
    EXPECT_FALSE(o->mute);
    EXPECT_EQ(o->volume, 10);
}

TEST(Settings, AMissingFileIsNoProblemAnUnreadableOneIsNamed) {
    TempFolder folder("settings");
    const std::string file = folder.file("ondefica.conf");
    ASSERT_TRUE(folder.write("ondefica.conf", "volume = 7\nscale = 0\n"));
    struct Case {
        std::string path;
        std::vector<std::string> problems;
        int volume;
    } cases[] = {
        {folder.file("none.conf"), {}, 50},
        {folder.file("none/ondefica.conf"), {}, 50},
        {folder.path().string(),
         {folder.path().string() + ": the settings file is a folder; the defaults are used"},
         50},
        {file, {file + ":2: bad value for scale: 0 (a whole number from 1 to 16)"}, 7},
    };
    for (const Case& c : cases) {
        HostOptions o;
        std::vector<std::string> problems;
        read_settings(c.path, o, problems);
        EXPECT_EQ(problems, c.problems) << c.path;
        EXPECT_EQ(o.volume, c.volume) << c.path;
    }
}

// Sets environment variables for the life of a test and puts them back after it.
class Environment {
  public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Settings, ADamagedFileOrLineIsNamedAndTheRestUsed) {
    TempFolder folder("settings");
    const std::string home = folder.file("home");
    std::filesystem::create_directories(home + "/papers");
    Environment env;
    env.set("HOME", home.c_str());
    ASSERT_EQ(mkfifo(folder.file("fifo.conf").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "zero.conf");
    std::filesystem::create_symlink("/dev/urandom", folder / "random.conf");
    std::filesystem::create_directories(folder / "folder.conf");
    ASSERT_TRUE(folder.write("big.conf", "volume = 7\n" + std::string(5 << 20, '#')));
    std::string binary(4096, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7919 % 251);
    ASSERT_TRUE(folder.write("binary.conf", binary));
    std::string many;
    for (int i = 0; i < 30; ++i) many += "nonsense\n";
    const auto volume_is = [](int v) {
        return [v](const HostOptions& o) { return o.volume == v; };
    };
    struct Case {
        const char* name;
        std::string text;     // the file's text, unless the file is made above
        std::string problem;  // what the last message says after the file's name; "": none
        std::function<bool(const HostOptions&)> holds;
    } cases[] = {
        {"fifo.conf", "", ": the settings file is not a plain file; the defaults are used",
         volume_is(50)},
        {"zero.conf", "", ": the settings file is not a plain file; the defaults are used",
         volume_is(50)},
        {"random.conf", "", ": the settings file is not a plain file; the defaults are used",
         volume_is(50)},
        {"folder.conf", "", ": the settings file is a folder; the defaults are used",
         volume_is(50)},
        {"big.conf", "", ": the settings file is larger than 64 KiB; the defaults are used",
         volume_is(50)},
        {"binary.conf", "", ": the settings file is not text; the defaults are used",
         volume_is(50)},
        {"bom.conf", "\xEF\xBB\xBFvolume = 30\n", "", volume_is(30)},
        {"tilde.conf", "printer = pdf:~/papers/p.pdf\nvolume = 9\n", "",
         [&](const HostOptions& o) {
             return o.printer == "pdf:" + home + "/papers/p.pdf" && o.volume == 9;
         }},
        {"home.conf", "printer = raw:$HOME/papers/out.prn\n", "",
         [&](const HostOptions& o) { return o.printer == "raw:" + home + "/papers/out.prn"; }},
        {"nofolder.conf", "printer = pdf:~/x/p.pdf\nvolume = 9\n",
         ":1: bad value for printer: pdf:~/x/p.pdf (there is no folder " + home + "/x)",
         [](const HostOptions& o) { return o.printer.empty() && o.printer_off && o.volume == 9; }},
        {"unplugged.conf", "printer = /dev/usb/lp0\n",
         ":1: bad value for printer: /dev/usb/lp0 (there is no folder /dev/usb)",
         [](const HostOptions& o) { return o.printer.empty() && o.printer_off; }},
        {"later.conf", "printer = /dev/usb/lp0\nprinter = pdf:~/papers/p.pdf\n",
         ":1: bad value for printer: /dev/usb/lp0 (there is no folder /dev/usb)",
         [](const HostOptions& o) { return !o.printer.empty() && !o.printer_off; }},
        {"words.conf", "mute = sim\nfullscreen = n\u00e3o\nvolume = 5\n", "",
         [](const HostOptions& o) { return o.mute && !o.fullscreen && o.volume == 5; }},
        {"control.conf", "colour\x1b[2J = 1\nvolume = 4\n", ":1: unknown setting: colour\\x1b[2J",
         volume_is(4)},
        {"many.conf", many + "volume = 3\n", ": 20 more lines cannot be used", volume_is(3)},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file(c.name);
        if (!c.text.empty()) {
            ASSERT_TRUE(folder.write(c.name, c.text));
        }
        HostOptions o;
        std::vector<std::string> problems;
        read_settings(path, o, problems);
        if (c.problem.empty()) {
            EXPECT_EQ(problems, std::vector<std::string>{}) << c.name;
        } else {
            ASSERT_FALSE(problems.empty()) << c.name;
            EXPECT_EQ(problems.back(), path + c.problem) << c.name;
        }
        EXPECT_TRUE(c.holds(o)) << c.name;
    }
}

TEST(Settings, TheHomeFolderIsExpandedOrItsAbsenceNamed) {
    Environment env;
    env.set("HOME", "/home/ana");
    std::string error;
    EXPECT_EQ(expand_printer("pdf:~/p.pdf", error), "pdf:/home/ana/p.pdf");
    EXPECT_EQ(expand_printer("~/lp0", error), "/home/ana/lp0");
    EXPECT_EQ(expand_printer("raw:$HOME/x", error), "raw:/home/ana/x");
    EXPECT_EQ(expand_printer("lp:~queue", error), "lp:~queue");
    EXPECT_EQ(expand_printer("pdf:a~/b", error), "pdf:a~/b");
    EXPECT_EQ(error, "");
    env.set("HOME", nullptr);
    EXPECT_EQ(expand_printer("pdf:~/p.pdf", error), std::nullopt);
    EXPECT_EQ(error, "~ stands for the home folder, and HOME is not set");
}

TEST(Settings, TheFileIsInTheUsersConfigFolder) {
    struct Case {
        const char* config;
        const char* home;
        std::string path;
    } cases[] = {
        {"/cfg", "/home/ana", "/cfg/ondefica/ondefica.conf"},
        {nullptr, "/home/ana", "/home/ana/.config/ondefica/ondefica.conf"},
        {"", "/home/ana", "/home/ana/.config/ondefica/ondefica.conf"},
        {"relative/cfg", "/home/ana", "/home/ana/.config/ondefica/ondefica.conf"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        Environment env;
        env.set("XDG_CONFIG_HOME", c.config);
        env.set("HOME", c.home);
        EXPECT_EQ(settings_path(), c.path) << (c.config ? c.config : "(unset)");
    }
}

TEST(Language, TheEnvironmentAsksAsTheCLibraryReadsIt) {
    struct Case {
        const char* language;
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* wanted;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, nullptr, "pt_PT.UTF-8", "pt_PT"},
        {nullptr, nullptr, "pt_BR.UTF-8", "en_GB.UTF-8", "pt_BR"},
        {nullptr, "pt_PT@euro", "en_GB.UTF-8", "en_GB.UTF-8", "pt_PT"},
        {"pt:en", nullptr, nullptr, "en_GB.UTF-8", "pt"},
        {"pt", nullptr, nullptr, nullptr, "pt"},
        {"", nullptr, nullptr, "pt_PT.UTF-8", "pt_PT"},
        {"pt", "C", nullptr, nullptr, ""},
        {"pt", nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, nullptr, "C.UTF-8", ""},
        {"pt_PT", nullptr, nullptr, "C.UTF-8", "pt_PT"},
        {"en", nullptr, nullptr, "pt_PT.UTF-8", "en"},
    };
    for (const Case& c : cases) {
        Environment env;
        env.set("LANGUAGE", c.language);
        env.set("LC_ALL", c.lc_all);
        env.set("LC_MESSAGES", c.lc_messages);
        env.set("LANG", c.lang);
        EXPECT_EQ(wanted_language(), c.wanted)
            << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
            << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace ondefica
