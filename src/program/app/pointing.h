// The pointer layer: a press where a screen offers a choice becomes the key presses that
// make that choice. The program inside sees only key presses, taken through the keyboard's
// own path; each screen says, from its own state and layout, what lies under a pixel.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "machine/devices.h"
#include "machine/pointer.h"

namespace ondefica {

// What lies under a pixel where a screen offers a choice.
struct PointerTarget {
    // The presses that bring it under the screen's selection from the state of now (none
    // when it is selected already, or when nothing needs selecting).
    std::vector<KeyPress> moves;
    // The press a click gives when no move is needed (Enter on the selected name, L on the
    // command "L"); nothing when such a click does nothing more.
    std::optional<KeyPress> choose;
    // Whether a double click ends with Enter once the moves are made.
    bool double_enters = false;
    // Whether the second press of a double click counts as a click of its own (an arrow
    // cell: two quick clicks are two steps).
    bool repeats = false;
    bool operator==(const PointerTarget&) const = default;
};

// The key a line of commands names at character `index`: the line holds groups apart by
// two blanks or more ("L - MAPA    ESC - MENU"), each named by its first word, a letter or
// ESC. Nothing on a blank or past the line.
std::optional<KeyPress> command_at(std::string_view line, int index);

struct App;

// What a screen offers the pointer while it waits for a key: the screen sets it as the wait
// begins and takes it back when the wait ends; every entry starts without one, so a
// drawing, a pause or a print offers nothing.
struct PointerOffer {
    // The target under a display pixel, from the program's state of the moment.
    std::optional<PointerTarget> (*target)(const App& app, int x, int y) = nullptr;
    // Whether a wheel notch is a press of the up or down cursor key.
    bool wheel = false;
    // Whether the secondary button is Esc.
    bool escape = true;
};

// Where any key acts (the title's wait, a map view, a page of instructions): a click
// anywhere on the picture is Space; the secondary button is Esc.
extern const PointerOffer any_key_offer;

// What the screen on show offers the pointer, asked from the program's state of the moment.
class PointerRules {
  public:
    virtual ~PointerRules() = default;
    // The target under a display pixel for the primary button; nothing where the screen
    // offers nothing (or while it draws, pauses or prints).
    virtual std::optional<PointerTarget> target(int x, int y) const = 0;
    // Whether the secondary button is Esc now.
    virtual bool takes_escape() const = 0;
    // Whether a wheel notch is a press of the up or down cursor key now.
    virtual bool takes_wheel() const = 0;
};

// The rules of whatever the program's screen offers now (`App::pointer_offer`).
class OfferedRules final : public PointerRules {
  public:
    explicit OfferedRules(const App& app) : app_(app) {}
    std::optional<PointerTarget> target(int x, int y) const override;
    bool takes_escape() const override;
    bool takes_wheel() const override;

  private:
    const App& app_;
};

// Turns pointer events into key presses, one at a time and at least `press_gap` apart,
// each given only when the keyboard's rules would let it act at once: a cursor key when
// its event is on and neither raised nor running, any other key when no key waits and no
// handler is due or running. After each press the rules are asked again, so the walk
// follows what the program really did. Spends no emulated time.
class PointerLayer final : public PointerInput {
  public:
    static constexpr Micros press_gap = 50000;
    // Wheel notches waiting at most, either way.
    static constexpr int notches_waiting = 2;

    PointerLayer(Devices& devices, const PointerRules& rules) : dev_(devices), rules_(rules) {}

    void pointer(const PointerEvent& event, Micros now) override;
    void feed(Micros now) override;
    bool target_at(int x, int y) const override { return rules_.target(x, y).has_value(); }
    bool settled() const override { return !active_ && notches_ == 0; }

  private:
    struct Click {
        int x = 0;
        int y = 0;
        bool escape = false;   // the secondary button
        bool walks = false;    // the target needed moves when the click came
        bool repeats = false;  // a second quick press is a click of its own
        bool twice = false;    // a double click
        bool chosen = false;   // its choosing press has been given
    };
    void give(KeyPress press, Micros now);

    Devices& dev_;
    const PointerRules& rules_;
    Click click_;  // the last click, kept after its presses for a double click's second press
    bool active_ = false;  // presses of `click_` are still to come
    int notches_ = 0;      // wheel notches waiting: positive down, negative up
    Micros last_given_ = -press_gap;
};

}  // namespace ondefica
