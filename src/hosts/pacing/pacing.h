// How a screen host keeps emulated time in step with real time, one rule for the window
// and the page (no outside library, so each can compile it).
//
// Emulated time runs ahead of real time while nothing shows: the host sleeps only when a
// change is due on screen or when it is a long way ahead. So every change is presented at
// its own time, at most once a refresh and on the refresh's grid, and a program waiting for
// a key wakes the host only at its next change (or after `longest_lead`). A key that wakes
// the host is taken at once, at the emulated moment the machine has reached; the time so
// gained is given back while the program waits for a key with nothing about to show.
#pragma once

#include <algorithm>

#include "machine/emulated_time.h"

namespace ondefica {

class Pacing {
  public:
    // The longest the machine runs ahead while nothing changes on screen.
    static constexpr Micros longest_lead = 1000000;
    // Further behind than this (a slow step, a stalled page), real time is not made up.
    static constexpr Micros longest_lag = 250000;

    // What the host does at a step of emulated time.
    struct Step {
        Micros due = 0;        // when this moment of emulated time is real
        bool sleep = false;    // sleep until `due` (a key may end it early)
        bool present = false;  // then show what changed
    };

    // The display's refresh period.
    void set_refresh(Micros refresh) { refresh_ = refresh; }
    Micros refresh() const { return refresh_; }

    // Emulated time has reached `now` at real time `real`: `idle` when the program spends
    // it waiting for a key, `changed` when the display was written since the last frame,
    // `timed` when the program's timer runs (it then keeps time with the user and runs no
    // more than a refresh ahead, so that a key never comes late to a countdown).
    Step step(Micros now, bool idle, bool changed, bool timed, Micros real);

    // A key ended the sleep before `due`, at real time `real`: the moment reached becomes
    // real now, and the time gained is owed.
    void woken_by_key(Micros due, Micros real);
    // A frame was shown at real time `real`: frames keep to a grid of refreshes while they
    // come one a refresh.
    void presented(Micros real);
    // Real time that passed without the machine (a hidden page) is not made up.
    void stood_still(Micros length) { offset_ -= length; }
    // Emulated time that takes no real time (a run as fast as it goes).
    void skip(Micros length) { offset_ += length; }
    // At real time `real` the emulated moment `wanted` should have been reached (a sound
    // card's clock that runs faster than real time): emulated time runs on to it. Never
    // back, and never far: a larger gap is no clock's drift.
    void run_on_to(Micros wanted, Micros real) {
        const Micros offset = wanted - real;
        if (offset > offset_ && offset - offset_ < longest_lag) offset_ = offset;
    }

    // When the emulated moment `at` is real.
    Micros real_time_of(Micros at) const { return at - offset_; }
    // The emulated moment last reached.
    Micros last_now() const { return last_now_; }
    // Emulated time gained by keys and not given back yet.
    Micros owed() const { return debt_; }

  private:
    Micros refresh_ = 16667;
    Micros offset_ = 0;  // emulated time minus real time
    Micros debt_ = 0;
    Micros last_now_ = 0;
    Micros next_frame_ = 0;
    Micros last_present_ = -1000000;
};

}  // namespace ondefica
