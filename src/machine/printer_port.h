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
    // Emulated time has reached `now` (a printer ends a print after a silence).
    virtual void time_passed(Micros) {}
    // Whether a print already sent whole has been lost since the last call (its delivery
    // failed); told once.
    virtual bool take_lost_print() { return false; }
    // Whether the next byte starts a print on paper of its own (a page destination), where
    // nothing of an earlier print is left to finish.
    virtual bool next_print_on_fresh_paper() { return false; }
};

}  // namespace ondefica
