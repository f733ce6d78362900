/*
 * Exercises the keyboard, events, error trap, printer, record files, music, clock and random
 * numbers against emulated time, so no test waits for a real second. The meter and the devices
 * form a loop: device calls spend time on the meter, and the meter reports each new time back,
 * which is how timer ticks fall due. Handlers for keys and ticks run at run_pending_events, so
 * tests pair time or key presses with an explicit check point. The meter has to exist before the
 * devices that hold a reference to it, and its pointer back is set afterwards; until then time
 * advances without raising ticks.
 */
#include "machine/devices.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace ondefica {
namespace {

// Character 0 marks a key that has no character of its own; poll_key then returns two bytes, the 0
// and the scan code.
constexpr KeyPress up{0, scan_up};
constexpr KeyPress down{0, scan_down};

// A meter that hands the devices their clock, so timer ticks come as time passes.
class DeviceMeter final : public TimeMeter {
  public:
    // Null until a test links it. Tests that don't need the timer leave it unset, and spend then
    // only moves the clock.
    Devices* devices = nullptr;
    void spend(Micros micros, bool = false) override {
        now_ += micros;
        // The clock moves first, so devices that read now() while handling this call see the same
        // time they were passed.
        if (devices) devices->time_passed(now_);
    }
    Micros now() const override { return now_; }

  private:
    Micros now_ = 0;
};

// meter is declared before d because d is constructed from a reference to it; members are built in
// declaration order and destroyed in reverse.
struct DevicesTest : ::testing::Test {
    DeviceMeter meter;
    Devices d{meter};
    std::vector<std::string> log;
    void SetUp() override { meter.devices = &d; }
};

TEST_F(DevicesTest, KeysComeAsCharactersOrScanCodesAndTheBufferHoldsFifteen) {
    EXPECT_EQ(d.poll_key(), "");
    d.key_arrived({'a', 30});
    d.key_arrived(function_key(1));
    d.key_arrived(up);  // its event is off: an ordinary key
    EXPECT_EQ(d.poll_key(), "a");
    EXPECT_EQ(d.poll_key(), std::string({'\0', static_cast<char>(59)}));
    EXPECT_EQ(d.poll_key(), std::string({'\0', static_cast<char>(72)}));
    // The three polls above emptied the buffer, so of these twenty keys A to O fit and P to T are
    // dropped. Polling "A" next shows that the newcomers are lost, not the oldest key.
    for (int i = 0; i < 20; ++i) d.key_arrived({static_cast<std::uint8_t>('A' + i), 0});
    EXPECT_EQ(d.keys_waiting(), 15u);
    EXPECT_EQ(d.poll_key(), "A");
}

// Each case: presses and trap switches in order, then what the handler saw and what
// poll_key gives afterwards.
TEST_F(DevicesTest, EventDeliveryFollowsTheTrapStatesOfEachPressesArrival) {
    struct Case {
        const char* name;
        bool trap_on;
        int presses_before;      // presses before the check point
        int presses_in_handler;  // presses while the handler runs
        bool handler_turns_self_off;
        int expected_runs;
        std::size_t expected_keys;  // ordinary keys left for poll_key
    } cases[] = {
        {"event on: consumed and run", true, 1, 0, false, 1, 0},
        {"event off: an ordinary key", false, 1, 0, false, 0, 1},
        {"one press held during the run", true, 1, 1, false, 2, 0},
        {"only one held, the rest lost", true, 1, 3, false, 2, 0},
        {"handler switching itself off", true, 1, 2, true, 1, 2},
        {"two presses before the check point", true, 2, 0, false, 2, 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own meter and devices, so trap states and leftover keys can't leak
        // into the next one.
        DeviceMeter m;
        Devices dev(m);
        m.devices = &dev;
        int runs = 0;
        // Counts down across runs of the handler: only the first run presses keys. If every run
        // pressed again, each would hold a new event and the expected run counts would not hold.
        int in_handler = c.presses_in_handler;
        dev.arm_key_trap(event_up, [&] {
            ++runs;
            // Switching off comes before the presses, so they arrive with the event off and go to
            // the buffer as ordinary keys: one run, two keys left.
            if (c.handler_turns_self_off) dev.key_trap_off(event_up);
            for (; in_handler > 0; --in_handler) dev.key_arrived(up);
        });
        if (c.trap_on) dev.key_trap_on(event_up);
        for (int i = 0; i < c.presses_before; ++i) dev.key_arrived(up);
        // The second check point gives a press held during the first one a chance to be delivered;
        // a third run would show up as a wrong count.
        dev.run_pending_events();
        dev.run_pending_events();
        EXPECT_EQ(runs, c.expected_runs) << c.name;
        EXPECT_EQ(dev.keys_waiting(), c.expected_keys) << c.name;
    }
}

TEST_F(DevicesTest, AKeyWhoseEventIsOffRaisesNothingLater) {
    int runs = 0;
    d.arm_key_trap(event_down, [&] { ++runs; });
    d.key_arrived(down);
    d.key_trap_on(event_down);
    d.run_pending_events();
    // The press came while the event was armed but off, so it became an ordinary key, and
    // switching the event on afterwards doesn't turn it back into an event.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(d.keys_waiting(), 1u);
    // Switching an event off drops a press not yet delivered.
    d.key_arrived(down);
    d.key_trap_off(event_down);
    d.key_trap_on(event_down);
    d.run_pending_events();
    EXPECT_EQ(runs, 0);
}

TEST_F(DevicesTest, OtherEventsRunInsideAHandlerAtItsCheckPoints) {
    std::vector<int> order;
    d.arm_key_trap(event_down, [&] { order.push_back(14); });
    d.arm_key_trap(event_up, [&] {
        order.push_back(11);
        d.key_arrived(down);
        d.run_pending_events();  // a check point inside the handler
        order.push_back(-11);
    });
    d.key_trap_on(event_up);
    d.key_trap_on(event_down);
    d.key_arrived(up);
    d.run_pending_events();
    // 14 between 11 and -11 proves the down handler ran to its end inside the up handler, not
    // after it.
    EXPECT_EQ(order, (std::vector<int>{11, 14, -11}));
}

TEST_F(DevicesTest, TimerTicksOnceASecondAndRestartsItsPeriodWhenSwitchedOn) {
    int ticks = 0;
    d.arm_timer_trap(1, [&] { ++ticks; });
    meter.spend(5000000);
    d.run_pending_events();
    EXPECT_EQ(ticks, 0);  // armed but off
    d.timer_trap_on();
    // A trap notes a pending event as a flag, not a count, so time passes in millisecond steps
    // with a check point after each. Ticks at 1, 2 and 3 s are thus delivered one by one, and 3.5
    // s gives three.
    for (int ms = 0; ms < 3500; ++ms) {
        meter.spend(1000);
        d.run_pending_events();
    }
    EXPECT_EQ(ticks, 3);
    d.timer_trap_off();
    meter.spend(300000);
    d.timer_trap_on();  // the next tick is a whole second from now
    // Had the old period carried on, a tick would have come 0.2 s after switching on (3.5 + 0.3 +
    // 0.2 = 4 s). The count staying at 3 after 0.9 s rules that out.
    meter.spend(900000);
    d.run_pending_events();
    EXPECT_EQ(ticks, 3);
    meter.spend(100000);
    d.run_pending_events();
    EXPECT_EQ(ticks, 4);
    d.timer_trap_off();
    // A period below a second is taken as one second: the ticks stay countable.
    for (const int seconds : {0, -2}) {
        ticks = 0;
        d.arm_timer_trap(seconds, [&] { ++ticks; });
        d.timer_trap_on();
        for (int ms = 0; ms < 2500; ++ms) {
            meter.spend(1000);
            d.run_pending_events();
        }
        d.timer_trap_off();
        EXPECT_EQ(ticks, 2) << seconds;
    }
}

// A call that has nothing to do still costs some time, like every service call.
TEST_F(DevicesTest, ATabThatSendsNothingStillCostsTime) {
    const Micros before = meter.now();
    d.tab_to(1);  // already there: nothing to send
    EXPECT_GT(meter.now(), before);
}

TEST_F(DevicesTest, TheErrorTrapRunsItsHandlerAndDropsTheRestOfTheCall) {
    class Port final : public PrinterPort {
      public:
        // Bytes the port will still take; at 0 it reports not ready, which breaks off the print
        // before the next byte.
        long left;
        std::string sent;
        explicit Port(long n) : left(n) {}
        bool ready() override { return left > 0; }
        bool send(std::uint8_t b) override {
            --left;
            sent.push_back(static_cast<char>(b));
            return true;
        }
    };
    // d and its print state carry over from one round to the next. The budget of 0 sends nothing,
    // so the line is still at its start and the 3-byte port receives exactly "HEL".
    for (const long budget : {0L, 3L}) {
        auto port = std::make_unique<Port>(budget);
        // Taken before the move, since d owns the port afterwards. The pointer is good until the
        // next set_printer replaces the port.
        Port* view = port.get();
        d.set_printer(std::move(port));
        int faults = 0;
        d.arm_error_trap([&] { ++faults; });
        d.printer_print("HELLO", true);
        d.printer_print("AGAIN", false);
        EXPECT_EQ(view->sent, std::string("HELLO").substr(0, static_cast<std::size_t>(budget)));
        // One fault for each print call, not for each unsent byte: the first call breaks off
        // within HELLO and the second finds the port still not ready.
        EXPECT_EQ(faults, 2) << "budget " << budget;
    }
}

TEST_F(DevicesTest, PrintPositionCountsOnlyPrintableCharacters) {
    class Sink final : public PrinterPort {
      public:
        std::string sent;
        bool ready() override { return true; }
        bool send(std::uint8_t b) override {
            sent.push_back(static_cast<char>(b));
            return true;
        }
    };
    auto port = std::make_unique<Sink>();
    Sink* view = port.get();
    d.set_printer(std::move(port));
    // Four control sequences of 3, 2, 3 and 4 bytes, 12 in all. They reach the port but leave the
    // print position at 0, even though some of their bytes are printable characters.
    d.printer_print("\x1bl\x03\x1bG\x1bx1\x1b~11", false);
    d.printer_print(std::string(40, 'C'), false);
    // Columns count from 1 and print_position from 0, so column 60 is position 59. The 40 letters
    // stand before it, which leaves 19 blanks to send.
    d.tab_to(60);
    EXPECT_EQ(d.print_position(), 59);
    d.printer_print("D", true);
    EXPECT_EQ(view->sent.substr(12 + 40), std::string(19, ' ') + "D\r\n");
    // The line end after "D" put the position back to 0, so this tab moves forward again, to 50.
    d.tab_to(51);
    EXPECT_EQ(d.print_position(), 50);
    d.tab_to(10);  // already past: nothing sent
    EXPECT_EQ(d.print_position(), 50);
}

class RecordFiles : public ::testing::Test {
  protected:
    DeviceMeter meter;
    Devices d{meter};
    TempFolder dir{"records"};
    void SetUp() override {
        // Ten bytes: with records of 4 that makes two full ones and a short third, "CC", padded
        // with two blanks when read.
        dir.write("R.TXT", "AAAABBBBCC");
        d.set_data_folder(dir.path().string());
    }
};

TEST_F(RecordFiles, RecordsPastTheEndReadAsBlanksAndShortOnesArePadded) {
    ASSERT_TRUE(d.open_record_file("R.TXT", 4));
    EXPECT_EQ(d.record_count(), 3);
    struct Case {
        long n;
        bool ok;
        const char* record;
    } cases[] = {{1, true, "AAAA"},
                 {2, true, "BBBB"},
                 {3, true, "CC  "},
                 {4, true, "    "},
                 {1000, true, "    "},
                 {0, false, "    "},
                 {-3, false, "    "},
                 // so large that its offset in bytes wraps round to 0
                 {(1L << 62) + 1, true, "    "}};
    for (const Case& c : cases) {
        EXPECT_EQ(d.read_record(c.n), c.ok) << c.n;
        // The record buffer is compared just for accepted numbers; for 0 and -3 the return value
        // alone is checked.
        if (c.ok) {
            EXPECT_EQ(d.record(), c.record) << c.n;
        }
    }
    d.close_record_file();
    d.close_record_file();  // closing with none open does nothing
    EXPECT_FALSE(d.read_record(1));
}

TEST_F(RecordFiles, OnlyBareNamesOfExistingFilesOpen) {
    // The first name is a plain one with no file behind it; the others are refused as not being
    // bare file names.
    for (const char* name : {"NONE.TXT", "../R.TXT", "sub/R.TXT", "", ".."})
        EXPECT_FALSE(d.open_record_file(name, 4)) << name;
    EXPECT_FALSE(d.record_file_open());
}

TEST_F(DevicesTest, NotesPendingCountsTheSoundingNoteUntilTheQueueEmpties) {
    // twelve notes, 2.25 s in all, in the background: queued, returns at once
    d.play_music("MBt200l8o4co3bo4l4co3ccL8gfego4co3bo4c");
    EXPECT_EQ(d.notes_pending(), 12);
    // One microsecond past the end of the first eighth, so that note has left the queue and eleven
    // remain.
    meter.spend(150000 + 1);
    EXPECT_EQ(d.notes_pending(), 11);
    meter.spend(2200000 - 150000 - 1);  // into the last eighth note
    EXPECT_EQ(d.notes_pending(), 1);
    meter.spend(50000);
    EXPECT_EQ(d.notes_pending(), 0);
}

TEST_F(DevicesTest, ForegroundMusicAndTonesWaitUntilPlayed) {
    const Micros before = meter.now();
    d.play_music("MFT120L4C");
    // A quarter at tempo 120 is 60 / 120 = 0.5 s. The 2 ms of leeway leave room for the cost of
    // the call itself.
    EXPECT_NEAR(static_cast<double>(meter.now() - before), 500000, 2000);
    const Micros t = meter.now();
    d.play_tone(1000, 2);
    // The length is given in ticks of 1/18.2 s, so two ticks come to about 0.11 s.
    EXPECT_NEAR(static_cast<double>(meter.now() - t), 2 / 18.2 * 1e6, 2000);
}

TEST(MusicParser, RefusesAStringItCannotReadWhole) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"t200l8o4c", true}, {"c+d#e-", true}, {"MBMFMNMLMS", true}, {"p64", true},
                 {"x", false},        {"t20", false},   {"l65", false},       {"o9", false},
                 {"MZ", false},       {"c99", false},   {"p", false},         {"n85", false}};
    for (const Case& c : cases) {
        // Fresh settings for each string, because parse_music carries tempo, length and octave
        // over in them.
        MusicSettings s;
        std::string error;
        EXPECT_EQ(parse_music(c.text, s, &error).has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(error.find("character"), std::string::npos) << c.text;
        }
    }
    DeviceMeter m;
    Devices dev(m);
    // The parser reports a bad string by an empty result, whereas play_music throws and leaves
    // nothing queued.
    EXPECT_THROW(dev.play_music("t200q"), std::invalid_argument);
    EXPECT_EQ(dev.notes_pending(), 0);
}

TEST(MusicParser, NotesAreEqualTemperedFromMiddleC) {
    EXPECT_NEAR(note_frequency(3, 0), 261.63, 0.01);
    EXPECT_NEAR(note_frequency(3, 9), 440.0, 0.01);
    EXPECT_NEAR(note_frequency(4, 0), 523.25, 0.01);
    MusicSettings s;
    // b+ is a semitone above the last note of octave 3, so it has to carry into octave 4 and sound
    // as its C. The spaces between commands are accepted.
    const auto score = parse_music("o3a l8 b+", s);
    ASSERT_TRUE(score);
    EXPECT_NEAR(score->notes[1].frequency_hz, note_frequency(4, 0), 0.01);
    // In the default normal style a note sounds for 7/8 of its length: the quarter at tempo 120
    // lasts 500000 and sounds for 437500 microseconds.
    EXPECT_EQ(score->notes[0].sounding, score->notes[0].length * 7 / 8);
}

TEST_F(DevicesTest, ClockTextsAndSeedsFollowEmulatedTime) {
    d.set_clock_start(1766059199);  // 2025-12-18 11:59:59
    EXPECT_EQ(d.date_text(), "12-18-2025");
    EXPECT_EQ(d.time_text(), "11:59:59");
    // Lands about half a second into 12:00:00, so the small cost of the clock calls can't push the
    // text into the next second.
    meter.spend(1500000);
    EXPECT_EQ(d.time_text(), "12:00:00");
    const double a = d.seconds_since_midnight();
    const double b = d.seconds_since_midnight();
    EXPECT_GT(b, a);  // reading the clock costs time: re-seeding gives fresh draws
    d.seed_random(a);
    const double first = d.random_unit();
    // The same seed restarts the sequence, so the first draw matches exactly; an exact comparison
    // of doubles is right here.
    d.seed_random(a);
    EXPECT_EQ(d.random_unit(), first);
    d.seed_random(b);
    EXPECT_NE(d.random_unit(), first);
    for (int i = 0; i < 1000; ++i) {
        const double r = d.random_unit();
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
}

}  // namespace
}  // namespace ondefica
