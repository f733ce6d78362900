#include "machine/machine.h"

#include <algorithm>

namespace ondefica {

Machine::Machine(Host& host, const std::string& data_folder)
    : screen(*this, data_folder), devices(*this), host_(host) {
    devices.set_data_folder(data_folder);
    devices.set_sound_sink(host.speaker());
}

void Machine::spend(Micros micros, bool idle) {
    const Micros target = now_ + std::max<Micros>(micros, 1);
    while (now_ < target) {
        const Micros next_millisecond = (now_ / 1000 + 1) * 1000;
        now_ = std::min(target, next_millisecond);
        devices.time_passed(now_);
        host_.advance(now_, idle, screen, devices);
        devices.feed_pointer(now_);
    }
}

void Machine::check_point() {
    spend(cost::check_point);
    devices.run_pending_events();
}

}  // namespace ondefica
