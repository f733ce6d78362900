#include "hosts/pacing/pacing.h"

namespace ondefica {

Pacing::Step Pacing::step(Micros now, bool idle, bool changed, bool timed, Micros real) {
    const Micros step = now - last_now_;
    last_now_ = now;
    // The time gained by keys is given back while the program waits untimed and nothing is
    // about to show: its emulated time then runs at half speed.
    if (debt_ > 0 && idle && !changed && !timed) {
        const Micros back = std::min(debt_, step);
        offset_ -= back;
        debt_ -= back;
    }
    Step s;
    s.due = now - offset_;
    if (s.due > real) {
        // A change is shown at the next refresh, and at once when the program has gone back
        // to waiting for a key: a drawing's end is not held back a refresh.
        s.present =
            changed && (s.due >= next_frame_ || (idle && s.due >= last_present_ + refresh_ / 4));
        s.sleep = s.present || s.due - real > (timed ? refresh_ : longest_lead);
    } else {
        if (s.due < real - longest_lag) {
            offset_ -= real - s.due;  // far behind: no race to catch up
            s.due = real;
        }
        s.present = changed && real >= next_frame_;
    }
    return s;
}

void Pacing::woken_by_key(Micros due, Micros real) {
    if (due <= real) return;
    offset_ += due - real;
    debt_ += due - real;
}

void Pacing::presented(Micros real) {
    last_present_ = real;
    next_frame_ = real >= next_frame_ && real < next_frame_ + refresh_ ? next_frame_ + refresh_
                                                                       : real + refresh_;
}

}  // namespace ondefica
