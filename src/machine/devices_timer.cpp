// The timer's event and the error trap.
#include <algorithm>
#include <stdexcept>

#include "machine/devices.h"

namespace ondefica {

// ---- timer

void Devices::arm_timer_trap(int seconds, Handler handler) {
    meter_.spend(cost::call);
    // A period of at least a second: the ticks of a shorter one could never all be raised.
    timer_period_ = static_cast<Micros>(std::max(seconds, 1)) * 1000000;
    timer_.handler = std::move(handler);
}

void Devices::timer_trap_on() {
    meter_.spend(cost::call);
    if (timer_.on) return;
    timer_.on = true;
    next_tick_ = meter_.now() + timer_period_;
}

void Devices::timer_trap_off() {
    meter_.spend(cost::call);
    timer_.on = false;
    timer_.pending = false;
    timer_.held = false;
}

void Devices::time_passed(Micros now) {
    if (printer_) printer_->time_passed(now);
    if (!timer_.on || now < next_tick_) return;
    if (timer_.running)
        timer_.held = true;
    else
        timer_.pending = true;
    while (next_tick_ <= now) next_tick_ += timer_period_;
}

// ---- error trap

void Devices::arm_error_trap(Handler handler) {
    meter_.spend(cost::call);
    error_handler_ = std::move(handler);
}

void Devices::raise_error() {
    if (!error_handler_ || error_running_)
        throw std::runtime_error("a failing operation with no error handler to meet it");
    error_running_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{error_running_};
    const Handler handler = error_handler_;
    handler();
}

}  // namespace ondefica
