// The topic screens run whole, from start-up, over a small data folder of fixture files:
// topic files whose records name themselves, and continent pictures that can be told apart.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/script.h"
#include "launch/headless_run.h"
#include "machine/cp860.h"
#include "machine/picture.h"
#include "machine/screen_text.h"
#include "paper/dot_matrix.h"
#include "paper/printer.h"
#include "program/menu/menu_screens.h"
#include "program/tables/captions.h"
#include "program/tables/place_catalogue.h"
#include "program/topics/topics_files.h"
#include "support/temp_folder.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;

// 2025-03-07 09:05:00: the prints of a short run all carry the same date and minute.
constexpr long long fixed_clock = 1741338300;
constexpr std::string_view print_date = "03-07-2025";
constexpr std::string_view print_time = "09:05";

const std::array<std::string_view, 5> topic_names = {"", "LOCNAT.TXT", "ARTE.TXT", "MONUMENT.TXT",
                                                     "LOCCEL.TXT"};
const std::array<std::string_view, 5> titles = {"", "LOCAIS NATURAIS", "TESOUROS DA ARTE",
                                                "GRANDES MONUMENTOS", "LOCAIS CELEBRES"};
const std::array<std::string_view, 5> record_tags = {"", "REC", "ART", "MON", "CEL"};
const std::array<std::string_view, 6> continent_files = {
    "", "EUROPA.PIC", "AFRICA.PIC", "AMERNOR.PIC", "AMERSUL.PIC", "ASIA.PIC"};

const std::string key_line_66 =
    std::string("L - LOCALIZAÇÃO GEOGRÁFICA      I - IMPRIMIR TEXTO      ESC - MENU"_cp);
const std::string key_line_64 =
    std::string("L - LOCALIZAÇÃO GEOGRÁFICA     I - IMPRIMIR TEXTO     ESC - MENU"_cp);
const std::string printer_message = std::string("A IMPRESSORA NÃO ESTÁ «ON LINE»"_cp);

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// ---- fixture files

// Record n of a category's fixture topic file: its tag and number ("REC 5"), then, in the
// records of odd topics, "=" up to byte 70 and "+" in byte 71, in those of even topics blanks;
// byte 72 always holds a "#", which must never be shown.
std::string fixture_record(int category, long n) {
    std::string r =
        std::string(record_tags[static_cast<std::size_t>(category)]) + " " + std::to_string(n);
    const bool filled = (n - 1) / 14 % 2 == 0;
    r.resize(70, filled ? '=' : ' ');
    r += filled ? '+' : ' ';
    r += '#';
    return r;
}

// A continent picture that shows which file it came from: cyan all over, a white bar of
// 16 pixels per continent code along rows 0 and 1, and a white pixel just left of every
// catalogue point of that continent.
DisplayMemory continent_fixture(int code) {
    CountingMeter meter;
    Screen s(meter, "");
    s.set_screen_mode(1);
    s.fill_box(0, 0, 319, 199, 1);
    s.fill_box(0, 0, 16 * code - 1, 1, 3);
    for (const PlaceRecord& p : place_catalogue)
        if (p.continent == code) s.set_pixel(p.map_x - 1, p.map_y, 3);
    return s.memory();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A temporary data folder: the program's icons and world map, four fixture topic files of
// 336 records and the five fixture continent pictures. Removed with the object.
class DataFolder {
  public:
    DataFolder() {
        for (const char* name : {"ICONES.PIC", "MUNDO.PIC"})
            fs::copy_file(fs::path(ONDEFICA_BUILD_DATA_DIR) / name, path_ / name);
        for (int c = 1; c <= 4; ++c) write_topic_file(c, 336);
        for (int code = 1; code <= 5; ++code)
            write_picture_file(
                (path_ / std::string(continent_files[static_cast<std::size_t>(code)])).string(),
                continent_fixture(code));
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // The category's topic file with `records` whole records and `extra` bytes of the next.
    void write_topic_file(int category, long records, std::size_t extra = 0) const {
        std::string bytes;
        for (long n = 1; n <= records; ++n) bytes += fixture_record(category, n);
        bytes += fixture_record(category, records + 1).substr(0, extra);
        write_bytes(path_ / std::string(topic_names[static_cast<std::size_t>(category)]), bytes);
    }
    void remove(std::string_view name) const { fs::remove(path_ / std::string(name)); }
    fs::path file(std::string_view name) const { return path_ / std::string(name); }
    std::string path() const { return path_.path().string(); }

  private:
    TempFolder path_{"topics"};
};

// ---- scripts

// Start-up to the chooser of a category: the title waits for a key, the menu's first entry
// draws its banner, DOWN steps through the options, Enter opens one.
std::string open_category(int category) {
    std::string s = "wait 6\nkey SPACE\nwait 4\n";
    for (int k = 1; k < category; ++k) s += "key DOWN\nwait 0.5\n";
    return s + "key ENTER\nwait 2\n";
}

std::string press(std::initializer_list<std::string_view> keys, double pause = 0.2) {
    std::string s;
    for (const std::string_view k : keys)
        s += "key " + std::string(k) + "\nwait " + std::to_string(pause) + "\n";
    return s;
}

// The cursor keys that take the chooser's frame from entry 1 to `entry`.
std::string select_entry(int entry) {
    std::string s;
    for (int k = 0; k < (entry - 1) / 8; ++k) s += press({"RIGHT"});
    for (int k = 0; k < (entry - 1) % 8; ++k) s += press({"DOWN"});
    return s;
}

std::string open_page(int category, int entry) {
    return open_category(category) + select_entry(entry) + "key ENTER\nwait 1.5\n";
}

// The emulated seconds a script takes up to its end (the sum of its waits).
double script_seconds(const std::string& script) {
    std::istringstream in(script);
    std::string word;
    double total = 0;
    while (in >> word)
        if (word == "wait") {
            double s = 0;
            in >> s;
            total += s;
        }
    return total;
}

std::unique_ptr<HeadlessRun> run(const DataFolder& folder, const std::string& script,
                                 const std::string& printer_path = "") {
    HeadlessRunOptions o;
    o.data_folder = folder.path();
    o.printer_path = printer_path;
    o.clock = fixed_clock;
    auto r = run_headless_script(script, o);
    EXPECT_TRUE(r->error.empty()) << r->error;
    EXPECT_FALSE(r->exited);
    return r;
}

// A host that runs a script like the headless host and also lets the test look at the
// machine every emulated millisecond, to catch states that last only a moment.
using Watch = std::function<void(Micros, const Screen&, const Devices&)>;

class WatchingHost final : public Host {
  public:
    WatchingHost(std::unique_ptr<HeadlessHost> inner, Watch watch)
        : inner_(std::move(inner)), watch_(std::move(watch)) {}
    void advance(Micros now, bool idle, const Screen& screen, Devices& devices) override {
        watch_(now, screen, devices);
        inner_->advance(now, idle, screen, devices);
    }

  private:
    std::unique_ptr<HeadlessHost> inner_;
    Watch watch_;
};

void watched_run(const DataFolder& folder, const std::string& script, Watch watch,
                 const std::string& printer_path = "") {
    HeadlessRunOptions o;
    o.data_folder = folder.path();
    o.printer_path = printer_path;
    o.clock = fixed_clock;
    const auto r = run_headless_script(script, o, [&](std::unique_ptr<HeadlessHost> inner) {
        return std::make_unique<WatchingHost>(std::move(inner), std::move(watch));
    });
    ASSERT_TRUE(r->error.empty()) << r->error;
    EXPECT_FALSE(r->exited) << "the program ended";
}

Micros micros(double seconds) {
    return static_cast<Micros>(seconds * 1e6);
}

// ---- reading the screen

// A screen dumped by a script (PATH.pic), in the mode it was dumped in.
struct Dump {
    Dump(const std::string& path, int mode) : screen(meter, "") {
        screen.set_screen_mode(mode);
        ok = read_picture_file(path + ".pic", screen.memory()) == PictureError::none;
    }
    CountingMeter meter;
    Screen screen;
    bool ok = false;
};

// Whether the text (code page 860) stands at (row, column) exactly as the screen writes it.
::testing::AssertionResult shows(const Screen& s, int row, int column, std::string_view text) {
    CountingMeter meter;
    Screen ref(meter, "");
    ref.set_screen_mode(s.mode());
    ref.locate(row, column);
    ref.print_text(text, same_line);
    for (int y = (row - 1) * 8; y < row * 8; ++y)
        for (int x = (column - 1) * 8; x < (column - 1 + static_cast<int>(text.size())) * 8; ++x)
            if (s.pixel(x, y) != ref.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "row " << row << " from column " << column << " reads \""
                       << cp860_to_utf8(cell_text(s, row, column, static_cast<int>(text.size())))
                       << "\", not \"" << cp860_to_utf8(std::string(text)) << "\"";
    return ::testing::AssertionSuccess();
}

// Whether any cell of the screen shows the character.
bool anywhere(const Screen& s, char ch) {
    for (int row = 1; row <= 25; ++row)
        if (cell_text(s, row, 1, s.columns()).find(ch) != std::string::npos) return true;
    return false;
}

// The chooser's selection of an entry, as its frame stands on screen.
TopicSelection selection_of(int entry) {
    return {entry, 28 + 200 * ((entry - 1) / 8), 12 + 16 * ((entry - 1) % 8)};
}

enum class Outline { drawn, absent, broken };

// The state of the selection frame of an entry: the outline (x, y)-(x+189, y+14).
Outline frame_of(const Screen& s, int entry) {
    const TopicSelection f = selection_of(entry);
    int lit = 0;
    int total = 0;
    const auto look = [&](int x, int y) {
        ++total;
        lit += s.pixel(x, y) == 1 ? 1 : 0;
    };
    for (int x = f.frame_x; x <= f.frame_x + 189; ++x) {
        look(x, f.frame_y);
        look(x, f.frame_y + 14);
    }
    for (int y = f.frame_y + 1; y < f.frame_y + 14; ++y) {
        look(f.frame_x, y);
        look(f.frame_x + 189, y);
    }
    return lit == total ? Outline::drawn : lit == 0 ? Outline::absent : Outline::broken;
}

std::vector<int> framed_entries(const Screen& s) {
    std::vector<int> entries;
    for (int e = 1; e <= 24; ++e)
        if (frame_of(s, e) != Outline::absent) entries.push_back(e);
    return entries;
}

void expect_selection(const TopicSelection& got, int entry) {
    const TopicSelection want = selection_of(entry);
    EXPECT_EQ(got.selected_entry, want.selected_entry);
    EXPECT_EQ(got.frame_x, want.frame_x);
    EXPECT_EQ(got.frame_y, want.frame_y);
}

// The chooser of category 1 on screen with entry `entry` selected: its frame alone, and the
// first three records of the topic, 71 characters each, on rows 20 to 22.
void expect_chooser_on(const Screen& s, int entry, int category = 1) {
    ASSERT_EQ(s.mode(), 2);
    EXPECT_EQ(framed_entries(s), std::vector<int>{entry});
    EXPECT_EQ(frame_of(s, entry), Outline::drawn);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(
            shows(s, 20 + i, 6, fixture_record(category, first_record(entry) + i).substr(0, 71)));
    EXPECT_FALSE(anywhere(s, '#'));
}

// ---- the chooser

class TopicScreens : public ::testing::Test {
  protected:
    DataFolder folder;
};

TEST_F(TopicScreens, ChooserStartsOnEntryOneFromTheMenuAndKeepsTheEntryAfterThePage) {
    struct Case {
        const char* what;
        std::string keys;  // after the chooser of category 1 has opened
        int entry;
    };
    const std::string page_and_back = "key ENTER\nwait 1.5\nkey ESC\nwait 2\n";
    const Case cases[] = {
        {"opened from the menu", "", 1},
        {"back from the page of entry 1", page_and_back, 1},
        {"back from the page of entry 2", select_entry(2) + page_and_back, 2},
        {"back from the page of entry 13", select_entry(13) + page_and_back, 13},
        {"back from the page of entry 24", press({"UP"}) + page_and_back, 24},
        {"opened again from the menu after entry 13",
         select_entry(13) + page_and_back + "key ESC\nwait 2\nkey ENTER\nwait 2\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run(folder, open_category(1) + c.keys);
        const Screen& s = r->machine->screen;
        expect_selection(r->app->topics.selection, c.entry);
        expect_chooser_on(s, c.entry);
        EXPECT_TRUE(r->machine->devices.record_file_open());
        for (const int e : {event_up, event_left, event_right, event_down})
            EXPECT_TRUE(r->machine->devices.key_trap_is_on(e)) << "event " << e;
        // The 24 names in three columns of eight.
        const auto places = category_rows(1);
        for (int k = 0; k < 24; ++k)
            EXPECT_TRUE(shows(s, 3 + 2 * (k % 8), 5 + 25 * (k / 8),
                              places[static_cast<std::size_t>(k)].name));
    }
}

TEST_F(TopicScreens, ChooserUpAndDownRunTheRingWithFrameAndPreview) {
    // Down through all 24 entries and back up: after each step one frame stands at the new
    // entry and the preview holds its first three records in full. Odd topics fill their
    // lines, even ones end after the number, so 1 -> 2 and 3 -> 2 show that no character of
    // the previous preview is left over.
    const fs::path dumps = folder.file("dumps");
    fs::create_directory(dumps);
    std::string script = open_category(1);
    std::vector<int> expected;
    int entry = 1;
    for (int step = 0; step < 48; ++step) {
        const bool down = step < 24;
        entry = down ? entry % 24 + 1 : (entry == 1 ? 24 : entry - 1);
        expected.push_back(entry);
        script += press({down ? "DOWN" : "UP"}, 0.15) + "dump " +
                  (dumps / ("step" + std::to_string(step))).string() + "\n";
    }
    const auto r = run(folder, script);
    for (std::size_t step = 0; step < expected.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + ", entry " + std::to_string(expected[step]));
        const Dump d((dumps / ("step" + std::to_string(step))).string(), 2);
        ASSERT_TRUE(d.ok);
        expect_chooser_on(d.screen, expected[step]);
        if (expected[step] % 2 == 0)
            for (const int row : {20, 21, 22}) {
                EXPECT_EQ(cell_text(d.screen, row, 6, 71).find('='), std::string::npos);
                EXPECT_EQ(cell_text(d.screen, row, 6, 71).find('+'), std::string::npos);
            }
    }
    expect_selection(r->app->topics.selection, 1);
}

TEST_F(TopicScreens, ChooserLeftAndRightStopAtTheOuterColumnsWithoutRedrawing) {
    struct Case {
        const char* what;
        int from;
        const char* key;
        int to;
    };
    const Case cases[] = {
        {"left in the first column", 1, "LEFT", 1},
        {"left at the foot of the first column", 8, "LEFT", 8},
        {"right in the third column", 17, "RIGHT", 17},
        {"right at the foot of the third column", 24, "RIGHT", 24},
        // Moves, to show that the watch sees a redraw and a read when there is one.
        {"left from the second column", 9, "LEFT", 1},
        {"right from the first column", 8, "RIGHT", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = open_category(1) + select_entry(c.from) + "wait 0.5\n";
        const Micros pressed = micros(script_seconds(before));
        const std::string last_read = fixture_record(1, first_record(c.from) + 2);
        bool frame_touched = false;
        bool record_read = false;
        std::vector<int> framed;
        watched_run(folder, before + "key " + c.key + "\nwait 0.5\n",
                    [&](Micros now, const Screen& s, const Devices& d) {
                        if (now < pressed) return;
                        if (frame_of(s, c.from) != Outline::drawn) frame_touched = true;
                        if (d.record() != last_read) record_read = true;
                        framed = framed_entries(s);
                    });
        const bool moves = c.to != c.from;
        EXPECT_EQ(frame_touched, moves);
        EXPECT_EQ(record_read, moves);
        EXPECT_EQ(framed, std::vector<int>{c.to});
    }
}

TEST_F(TopicScreens, ChooserIgnoresKeysOtherThanEnterEscAndTheCursorKeys) {
    const fs::path before = folder.file("before");
    const auto r =
        run(folder, open_category(1) + select_entry(10) + "dump " + before.string() + "\n" +
                        press({"a", "L", "I", "l", "SPACE", "TAB", "F1", "HOME", "1"}));
    const Dump d(before.string(), 2);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(r->machine->screen.memory(), d.screen.memory());
    expect_selection(r->app->topics.selection, 10);
    EXPECT_TRUE(r->machine->devices.key_trap_is_on(event_down));
}

// ---- the text page

TEST_F(TopicScreens, TextPageShowsTheTopicUnderItsNameAndCategoryTitle) {
    struct Case {
        int category;
        std::string keys;  // in the chooser
        int entry;
        int title_column;
    };
    const Case cases[] = {
        {1, "", 1, 61},
        {2, select_entry(2), 2, 60},
        {3, select_entry(9), 9, 58},
        // The longest name, "UNIVERSIDADE DE COIMBRA", in columns 6 to 28.
        {4, press({"UP", "UP"}), 23, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("category " + std::to_string(c.category));
        const auto r = run(folder, open_category(c.category) + c.keys + "key ENTER\nwait 1.5\n");
        const Screen& s = r->machine->screen;
        ASSERT_EQ(s.mode(), 2);
        const std::string_view name =
            category_rows(c.category)[static_cast<std::size_t>(c.entry - 1)].name;
        const std::string_view title = titles[static_cast<std::size_t>(c.category)];
        EXPECT_TRUE(shows(s, 2, 5, " " + std::string(name) + " "));
        EXPECT_TRUE(shows(s, 2, c.title_column - 1, " " + std::string(title) + " "));
        EXPECT_EQ(c.title_column + static_cast<int>(title.size()) - 1, 75);
        // Records 1 to 3 on rows 5 to 7, row 8 empty, records 4 to 14 on rows 9 to 19.
        const long first = first_record(c.entry);
        for (int i = 0; i < 14; ++i)
            EXPECT_TRUE(shows(s, i < 3 ? 5 + i : 6 + i, 6,
                              fixture_record(c.category, first + i).substr(0, 71) + " "))
                << "record " << first + i;
        EXPECT_TRUE(shows(s, 8, 3, blanks(76)));
        EXPECT_FALSE(anywhere(s, '#'));
        EXPECT_TRUE(shows(s, 22, 7, " " + key_line_66 + " "));
        expect_selection(r->app->topics.selection, c.entry);
        EXPECT_FALSE(r->machine->devices.key_trap_is_on(event_down));
    }
}

TEST_F(TopicScreens, TextPageOpensTheMapOnEnterAndLAndIgnoresOtherKeys) {
    struct Case {
        const char* key;
        bool opens_map;
    };
    const Case cases[] = {{"ENTER", true},  {"L", true},     {"l", true},     {"a", false},
                          {"SPACE", false}, {"UP", false},   {"DOWN", false}, {"LEFT", false},
                          {"RIGHT", false}, {"F1", false},   {"TAB", false},  {"BACKSPACE", false},
                          {"1", false},     {"PGDN", false}, {"x", false}};
    const fs::path before = folder.file("before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto r = run(folder, open_page(1, 1) + "dump " + before.string() + "\nkey " + c.key +
                                       "\nwait 0.5\n");
        const Screen& s = r->machine->screen;
        if (c.opens_map) {
            // Entry 1 lies in Asia: its picture carries a bar of 5 x 16 pixels.
            ASSERT_EQ(s.mode(), 1);
            EXPECT_EQ(s.pixel(79, 0), 3);
            EXPECT_EQ(s.pixel(80, 0), 1);
        } else {
            const Dump d(before.string(), 2);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(s.mode(), 2);
            EXPECT_EQ(s.memory(), d.screen.memory());
        }
        EXPECT_TRUE(r->machine->devices.record_file_open());
    }
}

// ---- the map locator

struct Marker {
    std::vector<std::pair<int, int>> outline;  // the circle's points
};

// The points that a circle of radius 2 in mode 1 sets.
Marker marker_at(int x, int y) {
    CountingMeter meter;
    Screen s(meter, "");
    s.set_screen_mode(1);
    s.draw_circle(x, y, 2, 2);
    Marker m;
    for (int py = y - 3; py <= y + 3; ++py)
        for (int px = x - 3; px <= x + 3; ++px)
            if (s.pixel(px, py) == 2) m.outline.emplace_back(px, py);
    return m;
}

// 'P' the picture as loaded, 'A' the marker in magenta, 'B' the marker in the colour of the
// point left of the centre (white in the fixtures), 'X' anything else, '-' not the picture.
char blink_state(const Screen& s, int code, const Marker& m) {
    if (s.mode() != 1 || s.pixel(16 * code - 1, 0) != 3 || s.pixel(16 * code, 0) != 1) return '-';
    int magenta = 0;
    int white = 0;
    int cyan = 0;
    for (const auto& [x, y] : m.outline) {
        const int p = s.pixel(x, y);
        magenta += p == 2 ? 1 : 0;
        white += p == 3 ? 1 : 0;
        cyan += p == 1 ? 1 : 0;
    }
    const int n = static_cast<int>(m.outline.size());
    if (magenta == n) return 'A';
    if (white == n) return 'B';
    if (cyan + white == n) return 'P';
    return 'X';
}

// The states a watched run went through, each with the time it began.
struct Phase {
    char state;
    Micros start;
};

void note(std::vector<Phase>& phases, char state, Micros now) {
    if (phases.empty() || phases.back().state != state) phases.push_back({state, now});
}

std::string states_of(const std::vector<Phase>& phases) {
    std::string out;
    for (const Phase& p : phases) out += p.state;
    return out;
}

TEST_F(TopicScreens, MapLocatorBlinksOnTheEntrysContinentAtItsPoint) {
    struct Case {
        int category;
        int entry;
        int code;
        int x;
        int y;
    };
    const Case cases[] = {
        {1, 4, 1, 265, 137},  // O MONTE ARARAT, Europe
        {4, 11, 3, 75, 149},  // PEARL HARBOR, North America
        {1, 2, 2, 171, 99},   // A MONTANHA KILIMANJARO, Africa
        {1, 5, 4, 201, 99},   // O PÃO DE AÇÚCAR, South America
        {1, 1, 5, 109, 127},  // O MONTE EVERESTE, Asia
        {2, 1, 2, 159, 49},   // OS COLOSSOS DE MÉMNON and
        {2, 2, 2, 159, 49},   // A ESFINGE DE GIZÉ share their point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("category " + std::to_string(c.category) + " entry " +
                     std::to_string(c.entry));
        const PlaceRecord& place = category_rows(c.category)[static_cast<std::size_t>(c.entry - 1)];
        ASSERT_EQ(place.continent, c.code);
        ASSERT_EQ(place.map_x, c.x);
        ASSERT_EQ(place.map_y, c.y);
        const Marker m = marker_at(c.x, c.y);
        // The point left of the centre is inside the circle, not on it.
        ASSERT_EQ(std::count(m.outline.begin(), m.outline.end(), std::pair{c.x - 1, c.y}), 0);
        std::vector<Phase> phases;
        DisplayMemory last{};
        const std::string script = open_page(c.category, c.entry) + "key L\nwait 1.2\n";
        watched_run(folder, script, [&](Micros now, const Screen& s, const Devices&) {
            const char state = blink_state(s, c.code, m);
            if (state == '-') return;
            note(phases, state, now);
            last = s.memory();
        });
        const std::string states = states_of(phases);
        // Loaded, then magenta first, then the two colours in turn, nothing else.
        ASSERT_GE(states.size(), 5u) << states;
        EXPECT_EQ(states.substr(0, 5), "PABAB") << states;
        EXPECT_EQ(states.find_first_not_of("AB", 1), std::string::npos) << states;
        // Each colour stands for one pause of 700 counts (about 0.21 s).
        for (std::size_t i = 1; i + 1 < phases.size(); ++i) {
            const Micros length = phases[i + 1].start - phases[i].start;
            EXPECT_GE(length, 205000) << "phase " << i;
            EXPECT_LE(length, 225000) << "phase " << i;
        }
        // Apart from the marker the screen is the continent's picture.
        CountingMeter meter;
        Screen shown(meter, "");
        shown.set_screen_mode(1);
        shown.memory() = last;
        for (const auto& [x, y] : m.outline) shown.set_pixel(x, y, 1);
        Screen picture(meter, "");
        picture.set_screen_mode(1);
        picture.memory() = continent_fixture(c.code);
        for (const auto& [x, y] : m.outline) picture.set_pixel(x, y, 1);
        EXPECT_EQ(shown.memory(), picture.memory());
    }
}

TEST_F(TopicScreens, MapLocatorNoticesAKeyOnlyAtTheEndOfABlink) {
    // The key arrives at several points of the blink; the locator always leaves after the
    // marker has taken the map's colour again.
    const Marker m = marker_at(265, 137);
    for (const double after : {0.30, 0.40, 0.50, 0.62, 0.75}) {
        SCOPED_TRACE("key " + std::to_string(after) + " s after L");
        const std::string before = open_page(1, 4) + "key L\nwait " + std::to_string(after) + "\n";
        const Micros pressed = micros(script_seconds(before));
        std::vector<Phase> phases;
        watched_run(folder, before + "key x\nwait 1\n",
                    [&](Micros now, const Screen& s, const Devices&) {
                        note(phases, blink_state(s, 1, m), now);
                    });
        const std::string states = states_of(phases);
        ASSERT_GE(states.size(), 3u) << states;
        EXPECT_EQ(states.back(), '-') << states;
        EXPECT_EQ(states[states.size() - 2], 'B') << states;
        const Micros left = phases.back().start;
        EXPECT_GT(left, pressed);
        EXPECT_LT(left - pressed, 450000);
    }
}

TEST_F(TopicScreens, MapLocatorEndsOnAnyKeyAndGivesBackTheTextPage) {
    const fs::path page = folder.file("page");
    for (const char* key : {"ESC", "x", "SPACE", "ENTER", "L", "l", "I", "UP", "DOWN", "LEFT",
                            "RIGHT", "F1", "HOME"}) {
        SCOPED_TRACE(key);
        const auto r = run(folder,
                           open_page(1, 4) + "dump " + page.string() + "\nkey L\nwait 0.5\nkey " +
                               key + "\nwait 1.5\n",
                           folder.file("paper").string());
        const Screen& s = r->machine->screen;
        const Dump d(page.string(), 2);
        ASSERT_TRUE(d.ok);
        // The page of entry 4 again, whole, and the key has done nothing more.
        ASSERT_EQ(s.mode(), 2);
        EXPECT_EQ(s.memory(), d.screen.memory());
        EXPECT_TRUE(shows(s, 2, 6, "O MONTE ARARAT"));
        expect_selection(r->app->topics.selection, 4);
        EXPECT_TRUE(r->machine->devices.record_file_open());
        EXPECT_FALSE(fs::exists(folder.file("paper")));
    }
}

TEST_F(TopicScreens, MapLocatorWithAMissingOrDamagedPictureNamesTheFileOnThePage) {
    struct Case {
        const char* what;
        std::function<void(const DataFolder&)> spoil;
        std::string message;
    };
    const auto europe = folder.file("EUROPA.PIC");
    const Case cases[] = {
        {"missing", [](const DataFolder& f) { f.remove("EUROPA.PIC"); },
         "FALTA O FICHEIRO EUROPA.PIC"},
        {"too short",
         [&](const DataFolder&) { write_bytes(europe, read_bytes(europe).substr(0, 100)); },
         "FICHEIRO DANIFICADO: EUROPA.PIC"},
        {"bad header",
         [&](const DataFolder&) {
             std::string bytes = read_bytes(europe);
             bytes[0] = 0;
             write_bytes(europe, bytes);
         },
         "FICHEIRO DANIFICADO: EUROPA.PIC"},
    };
    const fs::path page = folder.file("page");
    const fs::path shown = folder.file("shown");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_picture_file(europe.string(), continent_fixture(1));
        c.spoil(folder);
        const auto r =
            run(folder, open_page(1, 4) + "dump " + page.string() + "\nkey L\nwait 0.6\ndump " +
                            shown.string() + "\nwait 1.5\n");
        const Dump with_message(shown.string(), 2);
        ASSERT_TRUE(with_message.ok);
        EXPECT_TRUE(shows(with_message.screen, 22, 7,
                          " " + c.message + blanks(66 - c.message.size()) + " "));
        EXPECT_TRUE(shows(with_message.screen, 2, 6, "O MONTE ARARAT"));
        EXPECT_TRUE(shows(with_message.screen, 5, 6, fixture_record(1, 43).substr(0, 71)));
        // About a second later the page is as it was before L.
        const Dump d(page.string(), 2);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(r->machine->screen.mode(), 2);
        EXPECT_EQ(r->machine->screen.memory(), d.screen.memory());
        EXPECT_TRUE(r->machine->devices.record_file_open());
    }
}

// ---- printing

std::string bytes_of(std::initializer_list<int> values) {
    std::string s;
    for (const int v : values) s += static_cast<char>(v);
    return s;
}

// Everything one print of a topic sends: the header, the two rules around the category
// title and the name, an empty line and the 14 records cut to 70 characters.
std::string expected_print(int category, int entry) {
    const std::string crlf = "\r\n";
    const std::string rule(70, '*');
    const std::string_view name = category_rows(category)[static_cast<std::size_t>(entry - 1)].name;
    std::string p = bytes_of({27, 'l', 3, 27, 'G', 27, 'x', '1', 27, '~', '1', '1'});
    EXPECT_EQ(credit_caption.size(), 40u);
    p += std::string(credit_caption) + blanks(19) + std::string(print_date) + "  " +
         std::string(print_time) + crlf;
    p += bytes_of({27, '~', '1', '0'}) + rule + bytes_of({27, 'W', '1'}) + crlf;
    p += std::string(titles[static_cast<std::size_t>(category)]) + crlf;
    p += blanks(73 - name.size()) + std::string(name) + bytes_of({27, 'W', '0'}) + crlf;
    p += rule + crlf + crlf;
    for (long n = first_record(entry); n < first_record(entry) + 14; ++n)
        p += fixture_record(category, n).substr(0, 70) + crlf;
    return p;
}

TEST_F(TopicScreens, PrintingSendsHeaderRulesAndTheFourteenLines) {
    struct Case {
        int category;
        std::string keys;
        int entry;
        std::size_t name_length;
    };
    const Case cases[] = {
        {1, "", 1, 16},                    // O MONTE EVERESTE
        {4, press({"UP", "UP"}), 23, 23},  // UNIVERSIDADE DE COIMBRA, from print position 51
        {2, select_entry(12), 12, 10},     // CONÍMBRIGA, from print position 64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("category " + std::to_string(c.category));
        ASSERT_EQ(category_rows(c.category)[static_cast<std::size_t>(c.entry - 1)].name.size(),
                  c.name_length);
        const fs::path paper = folder.file("paper" + std::to_string(c.category));
        const auto r =
            run(folder, open_category(c.category) + c.keys + "key ENTER\nwait 1.5\nkey i\nwait 2\n",
                paper.string());
        EXPECT_EQ(read_bytes(paper), expected_print(c.category, c.entry));
        // The print pause is still running: the status line stands in row 22.
        EXPECT_TRUE(shows(r->machine->screen, 22, 7,
                          " " + blanks(23) + "IMPRIMINDO ..." + blanks(30) + " "));
    }
}

TEST_F(TopicScreens, PrintingEndsWithTheShortKeyLineAndCanBeRepeated) {
    const fs::path page = folder.file("page");
    const fs::path printed = folder.file("printed");
    const fs::path paper = folder.file("paper");
    const auto r = run(folder,
                       open_page(1, 1) + "dump " + page.string() + "\nkey I\nwait 31\ndump " +
                           printed.string() + "\nkey I\nwait 1\n",
                       paper.string());
    const Dump before(page.string(), 2);
    const Dump after(printed.string(), 2);
    ASSERT_TRUE(before.ok && after.ok);
    // After the 30 s pause: the 64-character key line, the status line's blanks after it.
    EXPECT_TRUE(shows(after.screen, 22, 7, " " + key_line_64 + blanks(3)));
    for (int row = 1; row <= 25; ++row)
        if (row != 22) {
            EXPECT_EQ(cell_text(after.screen, row, 1, 80), cell_text(before.screen, row, 1, 80));
        }
    // Every print sends the whole header again.
    EXPECT_EQ(read_bytes(paper), expected_print(1, 1) + expected_print(1, 1));
}

// The line of row 22 that a watched run shows, by name.
std::string row22_state(const Screen& s) {
    if (s.mode() != 2) return "other mode";
    const std::string row = cell_text(s, 22, 7, 69);
    if (row == " " + key_line_66 + blanks(2)) return "key line";
    if (row == " " + key_line_64 + blanks(4)) return "short key line";
    if (row == blanks(24) + "IMPRIMINDO ..." + blanks(31)) return "status";
    if (row == blanks(18) + printer_message + blanks(20)) return "printer message";
    return "";
}

TEST_F(TopicScreens, PrinterFaultShowsItsMessageAndKeepsWhatWasSent) {
    const std::string full = expected_print(1, 1);
    const std::size_t header = full.size() - 14 * 72;
    struct Case {
        const char* what;
        std::string printer;  // script line
        std::size_t sent;     // bytes that reach the paper
    };
    const Case cases[] = {
        {"off line at the first byte", "printer offline", 0},
        {"fails at the first text line", "printer fail-after " + std::to_string(header), header},
        {"fails inside the fourth text line",
         "printer fail-after " + std::to_string(header + 3 * 72 + 5), header + 3 * 72 + 5},
        {"fails at the very last byte", "printer fail-after " + std::to_string(full.size() - 1),
         full.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path paper = folder.file("paper");
        const fs::path page = folder.file("page");
        fs::remove(paper);
        const std::string before =
            open_page(1, 1) + "dump " + page.string() + "\n" + c.printer + "\n";
        const Micros pressed = micros(script_seconds(before));
        std::vector<std::pair<std::string, Micros>> states;
        DisplayMemory last{};
        watched_run(
            folder, before + "key I\nwait 1.5\n",
            [&](Micros now, const Screen& s, const Devices&) {
                if (now < pressed) return;
                const std::string state = row22_state(s);
                if (!state.empty() && (states.empty() || states.back().first != state))
                    states.emplace_back(state, now);
                last = s.memory();
            },
            paper.string());
        std::vector<std::string> names;
        for (const auto& [name, at] : states) names.push_back(name);
        EXPECT_EQ(names,
                  (std::vector<std::string>{"key line", "status", "printer message", "key line"}));
        // The message stands for the pause of 2000 counts (0.6 s).
        if (names.size() == 4) {
            const Micros shown = states[3].second - states[2].second;
            EXPECT_GE(shown, 590000);
            EXPECT_LE(shown, 650000);
        }
        EXPECT_EQ(read_bytes(paper), full.substr(0, c.sent));
        // The rest of the page is untouched.
        const Dump d(page.string(), 2);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(last, d.screen.memory());
    }
}

// What a stream of printer bytes puts on paper, from its `first` character on, with the
// lines counted from the first of them.
std::vector<PrintedCharacter> on_paper(const std::string& bytes, std::size_t first) {
    DotMatrixPrinter paper;
    paper.feed(bytes);
    std::vector<PrintedCharacter> printed(
        paper.characters().begin() + static_cast<std::ptrdiff_t>(first), paper.characters().end());
    if (printed.empty()) return printed;
    const int page = printed.front().page;
    const int line = printed.front().line;
    for (PrintedCharacter& c : printed) {
        c.line = (c.page - page) * paper_lines + c.line - line;
        c.page = 0;
    }
    return printed;
}

TEST_F(TopicScreens, APrintAfterAFailedOneLooksLikeACleanPrint) {
    const std::string full = expected_print(1, 1);
    const auto clean = on_paper(full, 0);
    // Every failure point of the header (where the control sequences and the tabs are) and
    // a spread through the text lines; all of them with ONDEFICA_ALL_FAILURE_POINTS.
    const bool all = std::getenv("ONDEFICA_ALL_FAILURE_POINTS") != nullptr;
    const std::size_t header = full.size() - 14 * 72;
    std::vector<std::size_t> points;
    for (std::size_t n = 0; n < full.size(); ++n)
        if (all || n <= header + 2 || n % 37 == 0 || n == full.size() - 1) points.push_back(n);
    int equal = 0;
    for (const std::size_t n : points) {
        SCOPED_TRACE("failure after " + std::to_string(n) + " bytes");
        const fs::path paper = folder.file("paper");
        fs::remove(paper);
        run(folder,
            open_page(1, 1) + "printer fail-after " + std::to_string(n) +
                "\nkey I\nwait 3\nprinter online\nkey I\nwait 3\n",
            paper.string());
        const std::string bytes = read_bytes(paper);
        ASSERT_EQ(bytes.substr(0, n), full.substr(0, n));
        // The new print's bytes are those of a clean print, after a few that end what the
        // broken one left unfinished and print nothing.
        ASSERT_GE(bytes.size(), n + full.size());
        const std::string between = bytes.substr(n, bytes.size() - n - full.size());
        EXPECT_EQ(bytes.substr(bytes.size() - full.size()), full);
        EXPECT_LE(between.size(), 7u);
        DotMatrixPrinter before;
        before.feed(full.substr(0, n));
        const std::size_t left = before.characters().size();
        before.feed(between);
        EXPECT_EQ(before.characters().size(), left) << "nothing printed in between";
        // After a whole line no empty one; nothing at all after the first byte failed.
        if (n == 0 || full[n - 1] == '\n') {
            EXPECT_EQ(between.find('\n'), std::string::npos);
        }
        if (n == 0) {
            EXPECT_EQ(between, "");
        }
        // On paper: the same characters in the same columns and styles, a line further down.
        const auto again = on_paper(bytes, left);
        EXPECT_EQ(again, clean);
        if (again == clean && bytes.substr(bytes.size() - full.size()) == full) ++equal;
    }
    EXPECT_EQ(equal, static_cast<int>(points.size()));
    std::printf("reprints equal to a clean print: %d of %zu failure points\n", equal,
                points.size());
}

// A printer of whole pages that takes every byte and then loses the print.
class LosingPrinter final : public PageDestination {
  protected:
    bool can_start() override { return true; }
    bool deliver(const DotMatrixPrinter&, std::string& error) override {
        error = "the test's printer loses every print";
        return false;
    }
};

TEST_F(TopicScreens, APrintLostAfterItsLastByteEndsThePauseWithThePrinterMessage) {
    const std::string before = open_page(1, 1);
    std::string error;
    auto commands = parse_script(before + "key I\nwait 6\n", "script", error);
    ASSERT_TRUE(commands) << error;
    RunParts parts;
    parts.data_folder = folder.path();
    parts.clock = fixed_clock;
    parts.printer = std::make_unique<LosingPrinter>();
    const Micros pressed = micros(script_seconds(before));
    std::vector<std::pair<std::string, Micros>> states;
    const auto r = run_headless_commands(
        std::move(*commands), std::move(parts), nullptr, [&](std::unique_ptr<HeadlessHost> inner) {
            return std::make_unique<WatchingHost>(
                std::move(inner), [&](Micros now, const Screen& s, const Devices&) {
                    if (now < pressed) return;
                    const std::string state = row22_state(s);
                    if (!state.empty() && (states.empty() || states.back().first != state))
                        states.emplace_back(state, now);
                });
        });
    std::vector<std::string> names;
    for (const auto& [name, at] : states) names.push_back(name);
    // Never the short key line of a finished print.
    EXPECT_EQ(names,
              (std::vector<std::string>{"key line", "status", "printer message", "key line"}));
    // The message comes when the print ends, two seconds after its last byte, not after
    // the whole pause of 30 s.
    if (names.size() == 4) {
        EXPECT_LT(states[2].second - pressed, micros(6));
        EXPECT_GE(states[2].second - pressed, micros(2));
    }
    EXPECT_TRUE(r->machine->devices.record_file_open());
}

TEST_F(TopicScreens, TextPageKeysWorkAfterAPrinterFault) {
    struct Case {
        const char* key;
        int mode;
        bool chooser;
    };
    const Case cases[] = {{"L", 1, false}, {"ENTER", 1, false}, {"ESC", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto r = run(folder,
                           open_category(1) + select_entry(3) +
                               "key ENTER\nwait 1.5\nprinter offline\nkey I\nwait 1.5\nkey " +
                               c.key + "\nwait 2\n",
                           folder.file("paper").string());
        const Screen& s = r->machine->screen;
        EXPECT_EQ(s.mode(), c.mode);
        if (c.mode == 1) {
            EXPECT_EQ(s.pixel(15, 0), 3) << "the Europe picture";
        }
        if (c.chooser) expect_chooser_on(s, 3);
        expect_selection(r->app->topics.selection, 3);
    }
    // And I prints once the printer is back.
    const fs::path paper = folder.file("paper2");
    run(folder,
        open_page(1, 1) + "printer offline\nkey I\nwait 1.5\nprinter online\nkey I\nwait 1\n",
        paper.string());
    EXPECT_EQ(read_bytes(paper), expected_print(1, 1));
}

// ---- missing and short topic files

TEST_F(TopicScreens, MissingTopicFileIsNamedInTheMenu) {
    for (int category = 1; category <= 4; ++category) {
        SCOPED_TRACE(topic_names[static_cast<std::size_t>(category)]);
        for (int c = 1; c <= 4; ++c) folder.write_topic_file(c, 336);
        folder.remove(topic_names[static_cast<std::size_t>(category)]);
        const fs::path menu = folder.file("menu");
        const auto r = run(
            folder, open_category(category) + "dump " + menu.string() + "\nkey DOWN\nwait 0.5\n");
        const Dump d(menu.string(), 1);
        ASSERT_TRUE(d.ok);
        const std::string message =
            "FALTA O FICHEIRO " + std::string(topic_names[static_cast<std::size_t>(category)]);
        EXPECT_TRUE(shows(d.screen, 23, 3, message + " "));
        // Still the menu: DOWN moves its selection; no file is open.
        EXPECT_EQ(r->machine->screen.mode(), 1);
        EXPECT_EQ(r->app->state.menu_choice, category + 1);
        EXPECT_FALSE(r->machine->devices.record_file_open());
        EXPECT_FALSE(r->machine->devices.key_trap_is_on(event_left));
    }
}

TEST_F(TopicScreens, ShortTopicFileGivesBlankRecords) {
    // 16 whole records and 10 bytes of the 17th: topic 1 whole, topic 2 begins with two
    // records and a piece, everything after reads as blanks.
    struct Case {
        long records;
        std::size_t extra;
        int entry;
    };
    const Case cases[] = {{16, 10, 2}, {16, 10, 3}, {0, 0, 1}, {336 - 14, 0, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records, entry " + std::to_string(c.entry));
        folder.write_topic_file(1, c.records, c.extra);
        const auto expected = [&](long n) {
            if (n <= c.records) return fixture_record(1, n);
            std::string r = n == c.records + 1 ? fixture_record(1, n).substr(0, c.extra) : "";
            r.resize(72, ' ');
            return r;
        };
        const fs::path chooser = folder.file("chooser");
        const fs::path paper = folder.file("paper");
        fs::remove(paper);
        const auto r = run(folder,
                           open_category(1) + select_entry(c.entry) + "dump " + chooser.string() +
                               "\nkey ENTER\nwait 1.5\nkey I\nwait 1\n",
                           paper.string());
        const Dump d(chooser.string(), 2);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(framed_entries(d.screen), std::vector<int>{c.entry});
        const long first = first_record(c.entry);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(shows(d.screen, 20 + i, 6, expected(first + i).substr(0, 71)));
        const Screen& s = r->machine->screen;
        for (int i = 0; i < 14; ++i)
            EXPECT_TRUE(shows(s, i < 3 ? 5 + i : 6 + i, 6, expected(first + i).substr(0, 71)));
        std::string lines;
        for (int i = 0; i < 14; ++i) lines += expected(first + i).substr(0, 70) + "\r\n";
        const std::string paper_bytes = read_bytes(paper);
        ASSERT_GE(paper_bytes.size(), lines.size());
        EXPECT_EQ(paper_bytes.substr(paper_bytes.size() - lines.size()), lines);
    }
}

}  // namespace
}  // namespace ondefica
