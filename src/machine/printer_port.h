// The machine's side of a printer: where its bytes go, byte by byte.
#pragma once

#include <cstdint>

#include "machine/emulated_time.h"

namespace ondefica {

// Where printer bytes go. `ready` is asked before each byte.
class PrinterPort {
  public:
    virtual ~PrinterPort() = default;
    virtual bool ready() = 0;
    // Sends one byte; false when the write failed.
    virtual bool send(std::uint8_t byte) = 0;
    // Whether the byte that `send` refused last may go after a while: the printer takes
    // nothing for now but is not yet off line (its own time-out decides when it is).
    virtual bool busy() { return false; }
    // Emulated time has reached `now` (a printer ends a print after a silence).
    virtual void time_passed(Micros) {}
    // The program has sent the whole of the print under way.
    virtual void print_sent() {}
    // Whether the print sent last is still on its way: not yet ended, or its delivery not
    // yet known. The printer's time-out bounds it: a delivery that takes longer is lost.
    virtual bool print_pending() { return false; }
    // Whether a print already sent whole has been lost since the last call (its delivery
    // failed); told once.
    virtual bool take_lost_print() { return false; }
    // Whether the next byte starts a print on paper of its own (a page destination), where
    // nothing of an earlier print is left to finish.
    virtual bool next_print_on_fresh_paper() { return false; }
};

}  // namespace ondefica
