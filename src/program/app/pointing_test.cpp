// The pointer layer against a small list screen of its own: nine rows, a selection that
// the cursor-key handlers move, and the rules a screen would give for it.
#include "program/app/pointing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"

namespace ondefica {
namespace {

// Rows 1..9 lie at display rows 10r..10r+9; the rows answer the pointer while `open`.
struct ListScreen final : PointerRules {
    int selected = 1;
    bool open = true;
    bool wheel = true;
    bool escape = true;
    std::optional<PointerTarget> target(int, int y) const override {
        const int row = y / 10;
        if (!open || row < 1 || row > 9) return std::nullopt;
        PointerTarget t;
        t.moves.assign(static_cast<std::size_t>(std::abs(row - selected)),
                       row > selected ? key_down : key_up);
        t.choose = key_enter;
        t.double_enters = true;
        return t;
    }
    bool takes_escape() const override { return open && escape; }
    bool takes_wheel() const override { return open && wheel; }
};

// A machine whose program is the list: handlers that take 30 ms to draw a step, and a
// loop that polls keys; what the program saw, with the emulated time it saw it.
struct PointerLayerOnAList : ::testing::Test {
    SilentHost host;
    Machine m{host, "."};
    ListScreen list;
    PointerLayer layer{m.devices, list};
    std::vector<std::string> seen;
    std::vector<Micros> seen_at;

    PointerLayerOnAList() {
        m.devices.set_pointer_input(&layer);
        m.devices.arm_key_trap(event_up, [this] { step(-1, "UP"); });
        m.devices.arm_key_trap(event_down, [this] { step(1, "DOWN"); });
        m.devices.key_trap_on(event_up);
        m.devices.key_trap_on(event_down);
    }
    void step(int by, const char* name) {
        seen.push_back(name);
        seen_at.push_back(m.now());
        m.spend(30000);  // the step's drawing
        list.selected = std::clamp(list.selected + by, 1, 9);
    }
    void press(int y, int clicks = 1, PointerEvent::Button button = PointerEvent::Button::primary) {
        m.devices.pointer_arrived({PointerEvent::Kind::press, button, 100, y, clicks});
        m.devices.pointer_arrived({PointerEvent::Kind::release, button, 100, y, clicks});
    }
    void wheel(int notches) {
        PointerEvent e{PointerEvent::Kind::wheel};
        e.notches = notches;
        m.devices.pointer_arrived(e);
    }
    // The program's wait loop for `ms` of emulated time.
    void run(int ms) {
        const Micros end = m.now() + ms * Micros{1000};
        while (m.now() < end) {
            m.check_point();
            const std::string k = m.devices.poll_key();
            if (k == "\r") seen.push_back("ENTER");
            if (k == "\x1b") seen.push_back("ESC");
            if (k == " ") seen.push_back("SPACE");
        }
    }
    using Keys = std::vector<std::string>;
};

TEST_F(PointerLayerOnAList, AClickWalksOnePressAtATimeFromTheStateThen) {
    press(55);  // row 5, from row 1
    run(1000);
    EXPECT_EQ(seen, (Keys{"DOWN", "DOWN", "DOWN", "DOWN"}));
    EXPECT_EQ(list.selected, 5);
    // (A handler runs at the first check point after its press, within a poll.)
    for (std::size_t i = 1; i < seen_at.size(); ++i)
        EXPECT_GE(seen_at[i] - seen_at[i - 1], PointerLayer::press_gap - cost::poll - 100);
    EXPECT_TRUE(layer.settled());
    // A keyboard press during a walk: the walk follows where the selection really went.
    seen.clear();
    press(25);  // row 2: three up
    run(60);
    m.devices.key_arrived(key_up);
    run(1000);
    EXPECT_EQ(list.selected, 2);
    EXPECT_EQ(seen, (Keys{"UP", "UP", "UP"})) << "two of the layer's and one of the keyboard's";
}

TEST_F(PointerLayerOnAList, AClickOnTheSelectedRowChoosesItAndADoubleClickWalksThenChooses) {
    press(15);
    run(200);
    EXPECT_EQ(seen, (Keys{"ENTER"}));
    seen.clear();
    press(35);
    press(35, 2);
    run(500);
    EXPECT_EQ(seen, (Keys{"DOWN", "DOWN", "ENTER"}));
    seen.clear();
    press(35);
    press(35, 2);
    run(500);
    EXPECT_EQ(seen, (Keys{"ENTER"})) << "a double click on the selected row chooses it once";
    seen.clear();
    run(300);  // the second press comes after the walk: it still finishes the click
    press(65);
    run(500);
    press(65, 2);
    run(500);
    EXPECT_EQ(seen, (Keys{"DOWN", "DOWN", "DOWN", "ENTER"}));
}

TEST_F(PointerLayerOnAList, ANewClickReplacesWhatIsLeftAndAClickOnNothingDoesNothing) {
    press(95);
    run(75);  // two steps down, to row 3
    EXPECT_EQ(list.selected, 3);
    press(5);  // row 0: nothing there, the walk goes on
    run(60);
    EXPECT_EQ(list.selected, 4);
    press(55);  // a new target: one more step, not the five left of the first
    run(1000);
    EXPECT_EQ(list.selected, 5);
    EXPECT_EQ(seen, (Keys{"DOWN", "DOWN", "DOWN", "DOWN"}));
    list.open = false;  // a drawing under way: nothing is taken and nothing is kept
    seen.clear();
    press(75);
    run(300);
    list.open = true;
    run(300);
    EXPECT_EQ(seen, Keys{});
    EXPECT_TRUE(layer.settled());
    // The screen goes on in the middle of a walk: the rest of it goes too.
    press(95);
    run(80);
    list.open = false;
    run(200);
    list.open = true;
    run(500);
    EXPECT_LT(list.selected, 9);
}

TEST_F(PointerLayerOnAList, KeysAreGivenOnlyWhereTheKeyboardWouldActAtOnce) {
    // A key waiting in the type-ahead buffer holds back the layer's Enter.
    m.devices.key_arrived(KeyPress{'x', 45});
    press(15);
    for (int i = 0; i < 100; ++i) m.spend(1000);
    EXPECT_EQ(m.devices.keys_waiting(), 1u);
    EXPECT_FALSE(layer.settled());
    run(200);
    EXPECT_EQ(seen, (Keys{"ENTER"}));
    // An event that is off is never given as a key.
    seen.clear();
    m.devices.key_trap_off(event_down);
    press(45);
    run(300);
    EXPECT_EQ(seen, Keys{});
    EXPECT_EQ(m.devices.keys_waiting(), 0u);
    m.devices.key_trap_on(event_down);
    run(300);
    EXPECT_EQ(seen, (Keys{"DOWN", "DOWN", "DOWN"}));
}

TEST_F(PointerLayerOnAList, TheWheelStepsAtMostTwoWaitingAndTheRightButtonIsEsc) {
    list.selected = 5;
    wheel(5);
    run(1000);
    EXPECT_EQ(seen, (Keys{"DOWN", "DOWN"}));
    seen.clear();
    wheel(-1);
    run(500);
    EXPECT_EQ(seen, (Keys{"UP"}));
    seen.clear();
    list.wheel = false;
    wheel(1);
    run(300);
    EXPECT_EQ(seen, Keys{});
    press(0, 1, PointerEvent::Button::secondary);
    run(300);
    EXPECT_EQ(seen, (Keys{"ESC"}));
    seen.clear();
    list.escape = false;
    press(0, 1, PointerEvent::Button::secondary);
    run(300);
    EXPECT_EQ(seen, Keys{});
    EXPECT_TRUE(layer.settled());
}

TEST_F(PointerLayerOnAList, ARunWithoutPointerInputSpendsNoTimeInTheLayer) {
    const Micros before = m.now();
    for (int i = 0; i < 50; ++i) layer.feed(m.now() + i * 1000);
    press(5);  // nothing there
    EXPECT_EQ(m.now(), before);
    EXPECT_TRUE(layer.settled());
}

}  // namespace
}  // namespace ondefica
