// The headless host's script language, and the real binary run under a script.
#include "hosts/headless/script.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "machine/picture.h"
#include "support/temp_folder.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptCommand::Kind;

std::vector<ScriptCommand> parse(const std::string& text) {
    std::string error;
    auto commands = parse_script(text, "t.txt", error);
    if (!commands) throw std::runtime_error(error);
    EXPECT_EQ(error, "");
    return *commands;
}

TEST(Script, EachBadLineIsNamedByFileAndLine) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"jump 3\n", "t.txt:1: unknown command 'jump'"},
        {"wait 1\n\n# note\nWAIT 1\n", "t.txt:4: unknown command 'WAIT'"},
        {"key ENTRE\n", "t.txt:1: unknown key name 'ENTRE'"},
        {"key\n", "t.txt:1: unknown key name ''"},
        {"key ab\n", "t.txt:1: unknown key name 'ab'"},
        {"key enter\n", "t.txt:1: unknown key name 'enter'"},
        {"wait 1\nwait x\n", "t.txt:2: wait needs a number of seconds, got 'x'"},
        {"wait\n", "t.txt:1: wait needs a number of seconds, got ''"},
        {"wait -1\n", "t.txt:1: wait needs a number of seconds, got '-1'"},
        {"wait 2s\n", "t.txt:1: wait needs a number of seconds, got '2s'"},
        {"wait nan\n", "t.txt:1: wait needs a number of seconds, got 'nan'"},
        {"wait 1 # a pause\nprinter sideways\n",
         "t.txt:2: printer takes online, offline or fail-after N"},
        {"printer\n", "t.txt:1: printer takes online, offline or fail-after N"},
        {"printer fail-after\n", "t.txt:1: printer fail-after needs a number of bytes"},
        {"printer fail-after -3\n", "t.txt:1: printer fail-after needs a number of bytes"},
        {"printer fail-after 2k\n", "t.txt:1: printer fail-after needs a number of bytes"},
        {"printer fail-after 1e23\n", "t.txt:1: printer fail-after needs a number of bytes"},
        {"printer fail-after 99999999999999999999\n",
         "t.txt:1: printer fail-after needs a number of bytes"},
        {"printer fail-after7\n", "t.txt:1: printer takes online, offline or fail-after N"},
        {"wait 0x10\n", "t.txt:1: wait needs a number of seconds, got '0x10'"},
        {"wait inf\n", "t.txt:1: wait needs a number of seconds, got 'inf'"},
        {"wait 1e3\n", "t.txt:1: wait needs a number of seconds, got '1e3'"},
        {"wait 1.2.3\n", "t.txt:1: wait needs a number of seconds, got '1.2.3'"},
        {"wait .\n", "t.txt:1: wait needs a number of seconds, got '.'"},
        // A long value is cut in the message.
        {"key " + std::string(10'000'000, 'Q') + "\n",
         "t.txt:1: unknown key name '" + std::string(40, 'Q') + "...' (10000000 characters)"},
        {std::string(100, 'z') + "\n",
         "t.txt:1: unknown command '" + std::string(40, 'z') + "...' (100 characters)"},
        {"dump\n", "t.txt:1: dump needs a path"},
        {"dump # nothing\n", "t.txt:1: dump needs a path"},
        {"expect-exit now\n", "t.txt:1: expect-exit takes no argument"},
        {"type\n", "t.txt:1: type needs printable text the keyboard can give"},
        {"type ☃\n", "t.txt:1: type needs printable text the keyboard can give"},
        {"type a\tb\n", "t.txt:1: type needs printable text the keyboard can give"},
        {"click 10\n", "t.txt:1: click needs a display pixel X Y (0 to 639, 0 to 199), got '10'"},
        {"wait 1\ndclick 640 10\n",
         "t.txt:2: dclick needs a display pixel X Y (0 to 639, 0 to 199), got '640 10'"},
        {"rclick 1 200\n",
         "t.txt:1: rclick needs a display pixel X Y (0 to 639, 0 to 199), got '1 200'"},
        {"click -1 5\n",
         "t.txt:1: click needs a display pixel X Y (0 to 639, 0 to 199), got '-1 5'"},
        {"click 1.5 5\n",
         "t.txt:1: click needs a display pixel X Y (0 to 639, 0 to 199), got '1.5 5'"},
        {"click 1 5 7\n",
         "t.txt:1: click needs a display pixel X Y (0 to 639, 0 to 199), got '1 5 7'"},
        {"wheel\n",
         "t.txt:1: wheel needs a number of notches (positive down, negative up), got ''"},
        {"wheel 0\n",
         "t.txt:1: wheel needs a number of notches (positive down, negative up), got '0'"},
        {"wheel up\n",
         "t.txt:1: wheel needs a number of notches (positive down, negative up), got 'up'"},
        {"settle 3\n", "t.txt:1: settle takes no argument"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_script(c.text, "t.txt", error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Script, AByteOrderMarkFirstIsNoPartOfTheScript) {
    const auto commands = parse("\xEF\xBB\xBFwait 1.5\nprinter fail-after 12\n");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, Kind::wait);
    EXPECT_DOUBLE_EQ(commands[0].seconds, 1.5);
    EXPECT_EQ(commands[1].bytes, 12);
    // Anywhere else it is a fault of the line.
    std::string error;
    EXPECT_FALSE(parse_script("wait 1\n\xEF\xBB\xBFwait 1\n", "t.txt", error));
}

TEST(Script, KeyNamesGiveTheirPresses) {
    struct Case {
        const char* name;
        KeyPress press;
    } cases[] = {
        {"UP", key_up},          {"DOWN", key_down},   {"LEFT", key_left},
        {"RIGHT", key_right},    {"ENTER", key_enter}, {"ESC", key_esc},
        {"SPACE", key_space},    {"TAB", key_tab},     {"BACKSPACE", key_backspace},
        {"HOME", key_home},      {"END", key_end},     {"PGUP", key_page_up},
        {"PGDN", key_page_down}, {"INS", key_insert},  {"DEL", key_delete},
        {"F1", function_key(1)}, {"F5", {0, 63}},      {"F10", {0, 68}},
        {"a", {'a', 0}},         {"Z", {'Z', 0}},      {"7", {'7', 0}},
        {"#", {'#', 0}},         {"ç", {0x87, 0}},     {"Ã", {0x8E, 0}},
    };
    for (const Case& c : cases) {
        const auto press = key_from_name(c.name);
        ASSERT_TRUE(press) << c.name;
        EXPECT_EQ(*press, c.press) << c.name;
    }
    for (const char* name : {"F11", "up", "", "AB", "€"}) EXPECT_FALSE(key_from_name(name)) << name;
}

TEST(Script, CommandsCommentsAndTypedText) {
    const auto c = parse(
        "# a whole-line comment\n"
        "\n"
        "   wait 1.5   # after a command\n"
        "key ENTER\n"
        "key #\n"
        "type ação # não\n"
        "dump out/screen # where\n"
        "printer online\r\n"
        "printer offline\n"
        "printer fail-after 12\n"
        "expect-exit\n"
        "click 12 199 # a corner\n"
        "dclick 639 0\n"
        "rclick 5 6\n"
        "wheel -2\n"
        "settle\n");
    ASSERT_EQ(c.size(), 14u);
    EXPECT_EQ(c[0].kind, Kind::wait);
    EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, Kind::key);
    EXPECT_EQ(c[1].keys, (std::vector<KeyPress>{key_enter}));
    EXPECT_EQ(c[2].keys, (std::vector<KeyPress>{{'#', 0}})) << "a key's argument is no comment";
    EXPECT_EQ(c[3].kind, Kind::key);
    // "ação # não" typed whole, in code page 860: ç 0x87, ã 0x84.
    const std::vector<std::uint8_t> typed = {'a', 0x87, 0x84, 'o', ' ', '#', ' ', 'n', 0x84, 'o'};
    ASSERT_EQ(c[3].keys.size(), typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(c[3].keys[i].ch, typed[i]) << i;
        EXPECT_EQ(c[3].keys[i].scan, 0) << i;
    }
    EXPECT_EQ(c[4].kind, Kind::dump);
    EXPECT_EQ(c[4].path, "out/screen");
    EXPECT_EQ(c[5].kind, Kind::printer_online);
    EXPECT_EQ(c[6].kind, Kind::printer_offline);
    EXPECT_EQ(c[7].kind, Kind::printer_fail_after);
    EXPECT_EQ(c[7].bytes, 12);
    EXPECT_EQ(c[8].kind, Kind::expect_exit);
    EXPECT_EQ(c[8].line, 11);
    EXPECT_EQ(c[9].kind, Kind::click);
    EXPECT_EQ(std::tuple(c[9].x, c[9].y, c[9].clicks), std::tuple(12, 199, 1));
    EXPECT_EQ(c[10].kind, Kind::click);
    EXPECT_EQ(std::tuple(c[10].x, c[10].y, c[10].clicks), std::tuple(639, 0, 2));
    EXPECT_EQ(c[11].kind, Kind::rclick);
    EXPECT_EQ(std::tuple(c[11].x, c[11].y), std::tuple(5, 6));
    EXPECT_EQ(c[12].kind, Kind::wheel);
    EXPECT_EQ(c[12].notches, -2);
    EXPECT_EQ(c[13].kind, Kind::settle);
    EXPECT_TRUE(parse("").empty());
    EXPECT_TRUE(parse("# only\n\n  \n").empty());
}

// ---- the program's binary under a script

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
    int status;
    std::string errors;
};

// Runs the binary headless with the script text (written to script.txt) and extra options.
Outcome run_binary(const TempFolder& dir, const std::string& script,
                   const std::string& options = "--data '" ONDEFICA_BUILD_DATA_DIR "'") {
    std::ofstream(dir / "script.txt", std::ios::binary) << script;
    const std::string command = std::string("'") + ONDEFICA_BINARY + "' --headless --script '" +
                                (dir / "script.txt").string() + "' " + options + " 2>'" +
                                (dir / "errors.txt").string() + "'";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw)) << command;
    return {WEXITSTATUS(raw), read_all(dir / "errors.txt")};
}

TEST(Binary, DumpsTheScreenAsPictureImageAndText) {
    const TempFolder dir;
    const std::string base = (dir / "title").string();
    const Outcome o = run_binary(dir, "wait 5\ndump " + base + "\n");
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.errors, "");
    const std::string pic = read_all(base + ".pic");
    EXPECT_EQ(pic.size(), 16391u);
    DisplayMemory memory{};
    EXPECT_EQ(decode_picture(
                  std::span(reinterpret_cast<const std::uint8_t*>(pic.data()), pic.size()), memory),
              PictureError::none);
    const std::string png = read_all(base + ".png");
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const std::string txt = read_all(base + ".txt");
    EXPECT_EQ(std::count(txt.begin(), txt.end(), '\n'), 25);
    EXPECT_NE(txt.find("Prima uma tecla para continuar"), std::string::npos);
}

TEST(Binary, ABadScriptLineStopsTheRunBeforeItStarts) {
    const TempFolder dir;
    const std::string base = (dir / "early").string();
    const Outcome o = run_binary(dir, "wait 5\ndump " + base + "\n# fine so far\nkey ENTRE\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.errors.find((dir / "script.txt").string() + ":4: unknown key name 'ENTRE'"),
              std::string::npos)
        << o.errors;
    EXPECT_FALSE(fs::exists(base + ".pic"));
    EXPECT_FALSE(fs::exists(base + ".png"));
    EXPECT_FALSE(fs::exists(base + ".txt"));
}

TEST(Binary, AMissingDataFolderOrScriptIsAnError) {
    const TempFolder dir;
    Outcome o = run_binary(dir, "wait 1\n", "--data '" + (dir / "nowhere").string() + "'");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.errors.find("nowhere"), std::string::npos) << o.errors;
    const std::string command = std::string("'") + ONDEFICA_BINARY + "' --script '" +
                                (dir / "absent.txt").string() + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 2);
}

TEST(Binary, EveryValueThatCanNeverWorkIsRefusedAtTheStart) {
    const TempFolder dir;
    const std::string d = dir.path().string();
    fs::create_directory(dir / "folder");
    std::ofstream(dir / "file") << "x";
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    const std::string data = "--data '" ONDEFICA_BUILD_DATA_DIR "' ";
    struct Case {
        std::string options;
        int status;
        std::string named;  // in the message
    };
    const Case cases[] = {
        {"--data '" + d + "/file'", 2, "is not a folder"},
        {"--data '" + d + "/loop-a'", 2, "loop-a"},
        {"--data '" + d + "/" + std::string(300, 'n') + "'", 2, "nnnn"},
        {data + "--printer '" + d + "/folder'", 2, "folder"},
        {data + "--printer '" + d + "/nowhere/paper'", 2, "nowhere"},
        {data + "--printer 'pdf:" + d + "/folder/'", 2, "folder"},
        {data + "--sound-log /dev/full", 2, "/dev/full"},
        {data + "--sound-log '" + d + "/folder'", 2, "sound log"},
        // A device is there for a printer switched on later.
        {data + "--printer /dev/full", 0, ""},
    };
    for (const Case& c : cases) {
        const Outcome o = run_binary(dir, "wait 1\n", c.options);
        EXPECT_EQ(o.status, c.status) << c.options << "\n" << o.errors;
        EXPECT_NE(o.errors.find(c.named), std::string::npos) << c.options << "\n" << o.errors;
    }
    // A script that is a folder or endless.
    for (const std::string& script : {d + "/folder", std::string("/dev/zero")}) {
        const std::string command = std::string("'") + ONDEFICA_BINARY + "' --script '" + script +
                                    "' " + data + "2>/dev/null";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2) << script;
    }
}

TEST(Binary, ADumpThatCannotBeWrittenIsNamedAndFailsTheRun) {
    const TempFolder dir;
    const std::string d = dir.path().string();
    fs::create_directory(dir / "folder.pic");
    for (const char* kind : {"pic", "png", "txt"})
        fs::create_symlink("/dev/full", dir / (std::string("full.") + kind));
    fs::create_symlink("/dev/full", dir / "late.txt");
    struct Case {
        std::string dump;
        std::string named;  // the file and its reason
    } cases[] = {
        {d + "/full", d + "/full.pic: " + std::strerror(ENOSPC)},
        {d + "/late", d + "/late.txt: " + std::strerror(ENOSPC)},
        {d + "/folder", d + "/folder.pic: " + std::strerror(EISDIR)},
        {d + "/nowhere/shot", d + "/nowhere/shot.pic: " + std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        const Outcome o = run_binary(dir, "wait 1\ndump " + c.dump + "\nwait 1\n");
        EXPECT_EQ(o.status, 1) << c.dump << "\n" << o.errors;
        EXPECT_NE(o.errors.find("cannot write the dump " + c.named), std::string::npos) << o.errors;
    }
}

TEST(Binary, ABadOptionIsAnError) {
    const TempFolder dir;
    const Outcome o = run_binary(dir, "wait 1\n", "--scale 0");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.errors.find("--scale"), std::string::npos) << o.errors;
}

TEST(Binary, ExpectExitPassesOnlyWhenOptionNineHasEndedTheProgram) {
    const std::string to_menu = "wait 1\nkey SPACE\nwait 7\n";
    std::string to_nine = to_menu;
    for (int i = 0; i < 8; ++i) to_nine += "key DOWN\nwait 0.3\n";
    struct Case {
        std::string script;
        int status;
    } cases[] = {{to_nine + "key ENTER\nwait 3\nexpect-exit\n", 0},
                 {to_nine + "wait 3\nexpect-exit\n", 1},
                 {to_menu + "expect-exit\nwait 1\n", 1}};
    for (const Case& c : cases) {
        const TempFolder dir;
        const Outcome o = run_binary(dir, c.script);
        EXPECT_EQ(o.status, c.status) << c.script << o.errors;
        if (c.status == 1) {
            EXPECT_NE(o.errors.find("has not ended"), std::string::npos) << o.errors;
        }
    }
}

}  // namespace
}  // namespace ondefica
