// The emulated machine: display, devices and the time that their services spend.
#pragma once

#include <string>

#include "machine/devices.h"
#include "machine/host.h"
#include "machine/screen.h"

namespace ondefica {

class Machine final : public TimeMeter {
  public:
    Machine(Host& host, const std::string& data_folder);

    // Lets time pass in steps of at most a millisecond; at each step timer ticks are
    // raised, the host hands over the key presses and pointer events that arrived, and the
    // pointer input gives the keyboard the presses that are due.
    void spend(Micros micros, bool idle = false) override;
    Micros now() const override { return now_; }

    // A check point of the main flow: the handlers of pending events run here.
    void check_point();

    Screen screen;
    Devices devices;

  private:
    Host& host_;
    Micros now_ = 0;
};

}  // namespace ondefica
