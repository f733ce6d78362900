// The keyboard and its events: the type-ahead buffer, the cursor-key traps and the running
// of pending event handlers at check points.
#include "machine/devices.h"

namespace ondefica {

namespace {

bool is_cursor_scan(std::uint8_t scan) {
    return scan == scan_up || scan == scan_left || scan == scan_right || scan == scan_down;
}

int event_of_scan(std::uint8_t scan) {
    switch (scan) {
        case scan_up:
            return event_up;
        case scan_left:
            return event_left;
        case scan_right:
            return event_right;
        default:
            return event_down;
    }
}

}  // namespace

// ---- keyboard

std::string Devices::poll_key() {
    meter_.spend(cost::poll, buffer_.empty());
    if (buffer_.empty()) return {};
    const KeyPress k = buffer_.front();
    buffer_.pop_front();
    if (k.ch != 0) return std::string(1, static_cast<char>(k.ch));
    return std::string{'\0', static_cast<char>(k.scan)};
}

void Devices::key_arrived(KeyPress press) {
    if (press.ch == 0 && is_cursor_scan(press.scan)) {
        Trap& trap = *key_trap(event_of_scan(press.scan));
        if (trap.on) {
            // A second press before the handler has run waits like one held during it.
            if (trap.running || trap.pending)
                trap.held = true;
            else
                trap.pending = true;
            return;
        }
    }
    if (buffer_.size() < type_ahead_keys) buffer_.push_back(press);
}

bool Devices::key_would_act_now(KeyPress press) const {
    if (handler_pending() || handler_running()) return false;
    if (press.ch == 0 && is_cursor_scan(press.scan)) {
        const Trap& trap =
            key_traps_[static_cast<std::size_t>(event_of_scan(press.scan) - event_up)];
        return trap.on && !trap.pending && !trap.running;
    }
    return buffer_.empty();
}

// ---- events

Devices::Trap* Devices::key_trap(int event) {
    if (event < event_up || event > event_down) return nullptr;
    return &key_traps_[static_cast<std::size_t>(event - event_up)];
}

void Devices::arm_key_trap(int event, Handler handler) {
    meter_.spend(cost::call);
    if (Trap* t = key_trap(event)) t->handler = std::move(handler);
}

void Devices::key_trap_on(int event) {
    meter_.spend(cost::call);
    if (Trap* t = key_trap(event)) t->on = true;
}

void Devices::key_trap_off(int event) {
    meter_.spend(cost::call);
    if (Trap* t = key_trap(event)) {
        t->on = false;
        t->pending = false;
        t->held = false;
    }
}

bool Devices::key_trap_is_on(int event) const {
    const auto i = static_cast<std::size_t>(event - event_up);
    return i < key_traps_.size() && key_traps_[i].on;
}

void Devices::run_trap(Trap& trap) {
    trap.pending = false;
    trap.running = true;
    struct Done {
        Trap& trap;
        bool returned = false;
        ~Done() {
            trap.running = false;
            // One press held during the run is delivered after the return, if the handler
            // left its event on; a handler that leaves its screen drops it.
            if (returned && trap.on && trap.held) trap.pending = true;
            trap.held = false;
        }
    } done{trap};
    const Handler handler = trap.handler;  // the handler may re-arm its own trap
    handler();
    done.returned = true;
}

void Devices::run_pending_events() {
    for (bool ran = true; ran;) {
        ran = false;
        for (Trap& t : key_traps_) {
            if (t.pending && !t.running && t.on) {
                if (t.handler) {
                    run_trap(t);
                    ran = true;
                    break;
                }
                t.pending = false;
            }
        }
        if (!ran && timer_.pending && !timer_.running && timer_.on && timer_.handler) {
            run_trap(timer_);
            ran = true;
        }
    }
}

}  // namespace ondefica
