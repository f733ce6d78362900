// Every data file missing, empty, cut short or overwritten with noise: the screens that read
// it say so (or show blank records), the program goes on, and the user still gets back to
// the main menu and leaves through option 9. Each case runs the whole program from start-up
// in a copy of the data folder with that one file spoiled.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/script.h"
#include "launch/headless_run.h"
#include "machine/cp860.h"
#include "machine/picture.h"
#include "machine/screen_text.h"
#include "program/dispatch/dispatch_screens.h"
#include "program/menu/menu_screens.h"
#include "program/quiz/quiz_rules.h"
#include "program/quiz/quiz_screens.h"
#include "program/relief/relief_rules.h"
#include "program/tables/place_catalogue.h"
#include "program/topics/topics_files.h"
#include "support/test_support.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;

enum class Damage {
    missing,
    empty,
    cut_short,
    random_bytes,
    random_body,
    // not a file that can be read: a folder, a FIFO without a writer, an endless device, a
    // file whose reading fails (a link to this process's own memory: its first page is not
    // mapped, so the read gives an I/O error, as root too)
    folder,
    fifo,
    endless,
    read_error,
    huge_sparse,  // a gigabyte of nothing
};

// The kinds that no reader can take as a data file: each is told as a file that cannot be
// read, with its reason.
bool unreadable(Damage d) {
    return d == Damage::folder || d == Damage::fifo || d == Damage::endless ||
           d == Damage::read_error;
}

// What a screen tells of a file missing or unreadable.
PictureError read_problem_of(Damage d) {
    switch (d) {
        case Damage::folder:
            return PictureError::folder;
        case Damage::fifo:
        case Damage::endless:
            return PictureError::special;
        case Damage::read_error:
            return PictureError::read_error;
        default:
            return PictureError::missing;
    }
}

const char* damage_name(Damage d) {
    switch (d) {
        case Damage::missing:
            return "missing";
        case Damage::empty:
            return "empty";
        case Damage::cut_short:
            return "cut_short";
        case Damage::random_bytes:
            return "random_bytes";
        case Damage::random_body:
            return "random_body";
        case Damage::folder:
            return "folder";
        case Damage::fifo:
            return "fifo";
        case Damage::endless:
            return "endless";
        case Damage::read_error:
            return "read_error";
        case Damage::huge_sparse:
            return "huge_sparse";
    }
    return "?";
}

const std::vector<std::string> data_files = {
    "ICONES.PIC", "MUNDO.PIC",  "EUROPA.PIC", "AFRICA.PIC",   "AMERNOR.PIC", "AMERSUL.PIC",
    "ASIA.PIC",   "LOCNAT.TXT", "ARTE.TXT",   "MONUMENT.TXT", "LOCCEL.TXT",  "QUESTOES.TXT"};

bool is_picture(const std::string& name) {
    return name.size() > 4 && name.substr(name.size() - 4) == ".PIC";
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A stand-in picture for one not built yet: a box in the picture's own mode.
DisplayMemory fixture_picture(const std::string& name) {
    CountingMeter meter;
    Screen s(meter, "");
    s.set_screen_mode(name == "MUNDO.PIC" ? 2 : 1);
    s.draw_box(10, 10, s.width() - 11, 189, foreground);
    return s.memory();
}

// A copy of the built data folder, with every file present, removed with the object.
class DataCopy {
  public:
    DataCopy() {
        for (const std::string& name : data_files) {
            const fs::path built = fs::path(ONDEFICA_BUILD_DATA_DIR) / name;
            if (fs::exists(built))
                fs::copy_file(built, path_ / name);
            else if (is_picture(name))
                write_picture_file((path_ / name).string(), fixture_picture(name));
            else
                throw std::runtime_error("the build made no " + name);
        }
    }
    DataCopy(const DataCopy&) = delete;
    DataCopy& operator=(const DataCopy&) = delete;

    // Spoils one file; the noise comes from a fixed seed, so every run sees the same bytes.
    void spoil(const std::string& name, Damage damage) const {
        const fs::path file = path_ / name;
        const std::string bytes = read_bytes(file);
        std::mt19937 noise(20251218u + static_cast<unsigned>(name.size()));
        const auto random_text = [&](std::size_t n) {
            std::string r(n, '\0');
            for (char& c : r) c = static_cast<char>(noise() & 0xFF);
            return r;
        };
        switch (damage) {
            case Damage::missing:
                fs::remove(file);
                break;
            case Damage::empty:
                write_bytes(file, "");
                break;
            // Half the file and a piece of the next record (of a topic: records 1 to 168
            // whole and 30 bytes of record 169).
            case Damage::cut_short:
                write_bytes(file, bytes.substr(0, bytes.size() / 2 + 30));
                break;
            case Damage::random_bytes:
                write_bytes(file, random_text(bytes.size()));
                break;
            // A picture's header kept, its 16 KiB of memory noise.
            case Damage::random_body:
                write_bytes(file, bytes.substr(0, picture_header_size) +
                                      random_text(bytes.size() - picture_header_size));
                break;
            case Damage::folder:
                fs::remove(file);
                fs::create_directory(file);
                break;
            case Damage::fifo:
                fs::remove(file);
                if (mkfifo(file.c_str(), 0644) != 0) throw std::runtime_error("no FIFO");
                break;
            case Damage::endless:
                fs::remove(file);
                fs::create_symlink("/dev/zero", file);
                break;
            case Damage::read_error:
                fs::remove(file);
                fs::create_symlink("/proc/self/mem", file);
                break;
            case Damage::huge_sparse:
                write_bytes(file, "");
                fs::resize_file(file, std::uintmax_t{1} << 30);
                break;
        }
    }
    std::string path() const { return path_.path().string(); }
    fs::path file(const std::string& name) const { return path_ / name; }

  private:
    TempFolder path_{"damaged"};
};

// ---- what the screens show

std::string utf8(std::string_view cp860) {
    return cp860_to_utf8(cp860);
}

// A line of text as the chart screen keeps it for its command frame: 401x7 from the top.
Block text_strip(std::string_view cp860) {
    CountingMeter meter;
    Screen s(meter, "");
    s.set_screen_mode(2);
    s.print_text(cp860, end_line);
    return s.capture_block(0, 0, 400, 6);
}

// ---- the run

// Something the screens must have shown at some moment of the run.
struct Sight {
    std::string what;
    std::function<bool(const App&)> seen_in;
    bool seen = false;
};

// Runs the script like the headless host and looks at the program every 10 ms of emulated
// time, to catch what is on show only for a moment.
class WatchingHost final : public Host {
  public:
    WatchingHost(std::vector<ScriptCommand> script, std::vector<Sight>& sights)
        : inner_(std::move(script), nullptr), sights_(sights) {}
    void advance(Micros now, bool idle, const Screen& screen, Devices& devices) override {
        if (app && now >= next_look_) {
            next_look_ = now + 10000;
            for (Sight& s : sights_)
                if (!s.seen && s.seen_in(*app)) s.seen = true;
        }
        inner_.advance(now, idle, screen, devices);
    }
    void program_ended(const Screen& screen) override { inner_.program_ended(screen); }
    int status() const { return inner_.status(); }
    const std::string& failure() const { return inner_.failure(); }
    const App* app = nullptr;

  private:
    HeadlessHost inner_;
    std::vector<Sight>& sights_;
    Micros next_look_ = 0;
};

// A printer that takes every byte.
class PaperBin final : public PrinterPort {
  public:
    bool ready() override { return true; }
    bool send(std::uint8_t) override {
        ++(*bytes);
        return true;
    }
    long* bytes;
    explicit PaperBin(long* counter) : bytes(counter) {}
};

// A script from start-up that keeps count of where the menu's selection stands.
class Tour {
  public:
    Tour() : text_("wait 6\nkey SPACE\nwait 4\n") {}
    // From the menu into option k.
    Tour& option(int k) {
        for (; choice_ < k; ++choice_) text_ += "key DOWN\nwait 0.5\n";
        for (; choice_ > k; --choice_) text_ += "key UP\nwait 0.5\n";
        text_ += "key ENTER\nwait 2\n";
        return *this;
    }
    Tour& keys(std::initializer_list<std::string_view> names, double pause = 0.5) {
        for (const std::string_view k : names)
            text_ += "key " + std::string(k) + "\nwait " + std::to_string(pause) + "\n";
        return *this;
    }
    Tour& wait(double seconds) {
        text_ += "wait " + std::to_string(seconds) + "\n";
        return *this;
    }
    // Option 9 from wherever the menu stands, and the program must have ended.
    std::string leave() {
        option(9);
        return text_ + "wait 3\nexpect-exit\n";
    }

  private:
    std::string text_;
    int choice_ = 1;
};

struct Case {
    std::string file;
    Damage damage;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.file << " " << damage_name(c.damage);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string n = info.param.file + "_" + damage_name(info.param.damage);
    for (char& c : n)
        if (c == '.') c = '_';
    return n;
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const std::string& f : data_files)
        for (const Damage d :
             {Damage::missing, Damage::empty, Damage::cut_short, Damage::random_bytes,
              Damage::random_body, Damage::folder, Damage::fifo, Damage::endless,
              Damage::read_error, Damage::huge_sparse})
            if (d != Damage::random_body || is_picture(f)) cases.push_back({f, d});
    return cases;
}

// The first catalogue place of a continent: its category and its entry in the chooser.
std::pair<int, int> first_place_on(int continent) {
    for (int k = 0; k < place_count; ++k)
        if (place_catalogue[static_cast<std::size_t>(k)].continent == continent)
            return {k / places_per_category + 1, k % places_per_category + 1};
    throw std::logic_error("no place on that continent");
}

// The cursor keys that take the chooser from entry 1 to `entry`.
std::vector<std::string_view> keys_to_entry(int entry) {
    std::vector<std::string_view> keys;
    for (int k = 0; k < (entry - 1) / 8; ++k) keys.push_back("RIGHT");
    for (int k = 0; k < (entry - 1) % 8; ++k) keys.push_back("DOWN");
    return keys;
}

bool rows_blank(const Screen& s, int first_row, int last_row) {
    for (int row = first_row; row <= last_row; ++row)
        if (!screen_cells(s, row, 6, 71).empty()) return false;
    return true;
}

class DamagedData : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedData, ScreensSayWhatIsWrongAndTheProgramGoesOnToTheEnd) {
    const Case& c = GetParam();
    DataCopy folder;
    folder.spoil(c.file, c.damage);
    // How the loader takes the spoiled picture names the message: every damage but a
    // noisy body behind a good header is refused.
    DisplayMemory scratch{};
    const PictureError picture_error =
        is_picture(c.file) ? read_picture_file(folder.file(c.file).string(), scratch)
                           : PictureError::none;
    const bool picture_refused = picture_error != PictureError::none;
    if (is_picture(c.file)) {
        EXPECT_EQ(picture_refused, c.damage != Damage::random_body);
        if (c.damage == Damage::missing || unreadable(c.damage)) {
            EXPECT_EQ(picture_error, read_problem_of(c.damage)) << "the reason told";
        }
    }
    const std::string picture_message = utf8(file_problem(c.file, picture_error));
    const auto menu_says = [](std::string message) {
        return [message](const App& a) {
            return a.screen.mode() == 1 &&
                   screen_cells(a.screen, 23, 3, 36) == message.substr(0, 36);
        };
    };
    const auto in_menu = [](const App& a) {
        return a.screen.mode() == 1 && a.dev.key_trap_is_on(event_down) &&
               utf8(a.state.menu_names[static_cast<std::size_t>(a.state.menu_window_top)]) ==
                   screen_cells(a.screen, 15, 18, 19);
    };

    std::vector<Sight> sights;
    Tour tour;
    std::string script;
    if (c.file == "ICONES.PIC") {
        if (picture_refused)
            sights.push_back({"the menu names the icons", menu_says(picture_message)});
        sights.push_back({"the menu", in_menu});
        script = tour.option(8).keys({"SPACE", "ESC"}).leave();
    } else if (c.file == "MUNDO.PIC") {
        if (picture_refused) {
            sights.push_back({"the title names the map", [picture_message](const App& a) {
                                  return a.screen.mode() == 2 &&
                                         screen_cells(a.screen, 1, 1, 40) == picture_message;
                              }});
            sights.push_back(
                {"the menu names the map after the search", menu_says(picture_message)});
            const Block strip = text_strip(file_problem(c.file, picture_error));
            sights.push_back(
                {"the chart screen's command frame names the map", [strip](const App& a) {
                     return a.screen.mode() == 2 && block_at(a.screen, 208, 185, strip);
                 }});
        } else {
            sights.push_back({"the search's target", [](const App& a) {
                                  return a.screen.mode() == 2 &&
                                         a.search.target_block.width_bits == 21 &&
                                         a.dev.key_trap_is_on(event_left);
                              }});
            sights.push_back(
                {"the chart map's ticker", [](const App& a) {
                     const ReliefChart& chart =
                         relief_charts[static_cast<std::size_t>(a.relief.chart_number - 1)];
                     return a.screen.mode() == 2 && !a.relief.ticker_text.empty() &&
                            a.relief.ticker_text != build_ticker(chart);
                 }});
        }
        // The search (Esc also works while it scans; without its map it is back in the
        // menu at once), then the map of the first chart.
        tour.option(5);
        if (!picture_refused) tour.keys({"RIGHT", "DOWN", "RIGHT"}, 1).keys({"ESC"}, 1);
        tour.option(6).keys({"L"}, 0.3).wait(2).keys({"SPACE"}, 1).keys({"ESC"}, 1);
        script = tour.leave();
    } else if (is_picture(c.file)) {
        int continent = 0;
        for (int code = 1; code <= 5; ++code)
            if (continent_picture(code) == c.file) continent = code;
        ASSERT_NE(continent, 0);
        const auto [category, entry] = first_place_on(continent);
        if (picture_refused) {
            sights.push_back({"the text page names the map", [picture_message](const App& a) {
                                  return a.screen.mode() == 2 &&
                                         screen_cells(a.screen, 22, 8, 66) == picture_message;
                              }});
        } else {
            sights.push_back({"the locator's map", [](const App& a) {
                                  return a.screen.mode() == 1 && a.dev.record_file_open();
                              }});
        }
        tour.option(category);
        for (const std::string_view k : keys_to_entry(entry)) tour.keys({k}, 0.3);
        tour.keys({"ENTER"}, 2).keys({"L"}, 3);
        // A map on show waits for a key; the text page takes none but Esc, L and I.
        if (!picture_refused) tour.keys({"SPACE"}, 2);
        script = tour.keys({"ESC"}, 2).keys({"ESC"}, 1).leave();
    } else if (c.file == std::string(question_file_name)) {
        if (c.damage == Damage::random_bytes) {
            // The right size: the questionnaire runs on the noise to its results.
            sights.push_back({"the results", [](const App& a) {
                                  return a.screen.mode() == 2 &&
                                         screen_cells(a.screen, 6, 32, 17) == "RESULTADOS FINAIS";
                              }});
            tour.option(7).keys({"SPACE"}, 1).keys({"N"}, 1).keys({"ENTER"}, 2);
            for (int k = 0; k < 10; ++k) tour.keys({"ENTER"}, 2.5);
            tour.keys({"SPACE"}, 1).keys({"SPACE"}, 1);
        } else {
            // Placed by its width in cells (one a byte of code page 860), compared as text.
            const std::string cells =
                file_problem(c.file, c.damage == Damage::missing || unreadable(c.damage)
                                         ? read_problem_of(c.damage)
                                         : PictureError::too_short);
            const std::string message = utf8(cells);
            const int width = static_cast<int>(cells.size());
            const int column = 41 - width / 2;
            sights.push_back(
                {"the questionnaire names its file", [message, column, width](const App& a) {
                     return a.screen.mode() == 2 &&
                            screen_cells(a.screen, 13, column, width) == message;
                 }});
            tour.option(7).keys({"SPACE"}, 1);
        }
        script = tour.leave();
    } else {
        int category = 0;
        for (int k = 1; k <= 4; ++k)
            if (topic_file(k) == c.file) category = k;
        ASSERT_NE(category, 0);
        if (c.damage == Damage::missing || unreadable(c.damage)) {
            // A file that cannot be read is named with the reason, a missing one as missing.
            sights.push_back({"the menu names the topic file",
                              menu_says(utf8(file_problem(c.file, read_problem_of(c.damage))))});
            script = tour.option(category).leave();
        } else {
            // Entry 17's records (225 to 238) lie past a cut; an empty file has none at all.
            const int entry = c.damage == Damage::empty ? 1 : 17;
            const std::string name =
                utf8(category_rows(category)[static_cast<std::size_t>(entry - 1)].name);
            if (c.damage != Damage::random_bytes && c.damage != Damage::huge_sparse) {
                sights.push_back({"a blank preview", [entry](const App& a) {
                                      return a.screen.mode() == 2 &&
                                             a.dev.key_trap_is_on(event_left) &&
                                             a.topics.selection.selected_entry == entry &&
                                             rows_blank(a.screen, 20, 22);
                                  }});
                sights.push_back({"a blank text page", [name](const App& a) {
                                      return a.screen.mode() == 2 &&
                                             screen_cells(a.screen, 2, 6, 50) == name &&
                                             rows_blank(a.screen, 5, 20);
                                  }});
            } else {
                sights.push_back({"the text page", [name](const App& a) {
                                      return a.screen.mode() == 2 &&
                                             screen_cells(a.screen, 2, 6, 50) == name;
                                  }});
            }
            sights.push_back({"the locator", [](const App& a) {
                                  return a.screen.mode() == 1 && a.dev.record_file_open();
                              }});
            tour.option(category);
            for (const std::string_view k : keys_to_entry(entry)) tour.keys({k}, 0.3);
            // The page, its print (about 30 s), its map, and back through the chooser.
            tour.keys({"ENTER"}, 2).keys({"I"}, 35).keys({"L"}, 2).keys({"SPACE"}, 2);
            script = tour.keys({"ESC"}, 2).keys({"ESC"}, 1).leave();
        }
    }

    std::string error;
    auto commands = parse_script(script, "tour", error);
    ASSERT_TRUE(commands) << error;
    WatchingHost host(std::move(*commands), sights);
    Machine machine(host, folder.path());
    long printed = 0;
    machine.devices.set_printer(std::make_unique<PaperBin>(&printed));
    machine.devices.set_clock_start(1766059200);
    App app(machine);
    host.app = &app;
    bool exited = false;
    int status = -1;
    try {
        status = run_program(app, start_up);
        exited = true;
        host.program_ended(machine.screen);
    } catch (const HostStopped&) {
    }
    EXPECT_TRUE(exited) << "the tour did not get out through option 9";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(host.status(), 0) << host.failure();
    EXPECT_EQ(app.state.menu_choice, 9);
    for (const Sight& s : sights) EXPECT_TRUE(s.seen) << "never shown: " << s.what;
    const bool topic = !is_picture(c.file) && c.file != std::string(question_file_name);
    if (topic && c.damage != Damage::missing && !unreadable(c.damage)) {
        EXPECT_GT(printed, 14 * 2) << "the print of the page went out";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedData, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace ondefica
