// The pointing devices (a mouse, a pen, a finger) as the hosts report them: presses,
// releases and wheel notches at a pixel of the display. The machine only carries them to
// the program, which turns a press on a choice into the key presses that make it.
#pragma once

#include "machine/emulated_time.h"

namespace ondefica {

// What a pointing device did, at a pixel of the display in the mode on show (0..319 or
// 0..639 across, 0..199 down).
struct PointerEvent {
    enum class Kind { press, release, wheel };
    enum class Button { primary, secondary };
    Kind kind = Kind::press;
    Button button = Button::primary;
    int x = 0;
    int y = 0;
    // A press: 1, or 2 (and more) for the second press of a double click or tap.
    int clicks = 1;
    // The wheel: notches, positive towards the user (down the list).
    int notches = 0;
};

// Where pointer events go: the program's side, which knows what each screen offers.
class PointerInput {
  public:
    virtual ~PointerInput() = default;
    // An event from the host at emulated time `now`.
    virtual void pointer(const PointerEvent& event, Micros now) = 0;
    // Emulated time has reached `now` and the host has handed over what arrived by then:
    // presses that are due may be given to the keyboard. Spends no emulated time.
    virtual void feed(Micros now) = 0;
    // Whether a press at this pixel would choose something now (the host shows a hand).
    virtual bool target_at(int x, int y) const = 0;
    // Whether nothing is left to give to the keyboard.
    virtual bool settled() const = 0;
};

}  // namespace ondefica
