// The far end of the printer cable and the printer port in front of it: whole pages through
// the dot-matrix page model, the rule that ends a print and the printer's time-out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "machine/printer_port.h"
#include "paper/dot_matrix.h"

namespace ondefica {

// The far end of the printer cable. Bytes arrive one at a time; a print ends when the
// program has sent nothing for a while, or when the run ends.
class PrintDestination {
  public:
    virtual ~PrintDestination() = default;
    // Whether the next byte can go; `starts_print`: it would be the first of a new print.
    virtual bool ready(bool starts_print) = 0;
    // One byte of the current print; false when it could not be taken.
    virtual bool put(std::uint8_t byte) = 0;
    // Whether the byte `put` refused last may be taken later: nothing goes for now (a full
    // pipe, a file that another program is printing into).
    virtual bool busy() const { return false; }
    // The print is over. A delivery that fails is told once: by `take_failure`, or else
    // as "not ready" at the next byte.
    virtual void print_ended() {}
    // The print is over without having been sent whole (the run stopped in the middle):
    // nothing of it is delivered that can still be held back.
    virtual void print_abandoned() { print_ended(); }
    // Whether the ended print's delivery is still under way.
    virtual bool delivering() { return false; }
    // The printer has waited `waited` for the delivery under way and gives up: the print
    // counts as not delivered, and what becomes of it later is only told on standard error.
    virtual void delivery_given_up(Micros /*waited*/) {}
    // Time passes: deliveries under way may finish.
    virtual void poll() {}
    // Whether a delivery has failed since the last call; told once.
    virtual bool take_failure() { return false; }
    // Whether each print goes on paper of its own (not one stream of bytes).
    virtual bool paper_per_print() const { return false; }
};

// No printer on the cable: never ready.
class NoPrinter final : public PrintDestination {
  public:
    bool ready(bool) override { return false; }
    bool put(std::uint8_t) override { return false; }
};

// A destination of whole pages: the bytes go through the printer emulator, and when the
// print ends its pages are delivered. A print that leaves nothing on paper delivers nothing.
class PageDestination : public PrintDestination {
  public:
    bool ready(bool starts_print) final;
    bool put(std::uint8_t byte) final;
    void print_ended() final;
    void print_abandoned() final;
    void poll() final { check_deliveries(); }
    bool take_failure() final;
    bool paper_per_print() const final { return true; }

  protected:
    // Whether a new print could be delivered at all.
    virtual bool can_start() = 0;
    // Hands the pages on; false (with a reason in `error`) when they could not go.
    virtual bool deliver(const DotMatrixPrinter& paper, std::string& error) = 0;
    // Called before each readiness check: a delivery still under way may have failed since.
    virtual void check_deliveries() {}
    void delivery_failed(const std::string& reason);

  private:
    DotMatrixPrinter paper_;
    bool failed_ = false;
};

// The printer port of every host: it hands the bytes to a destination, ends a print after
// two seconds of emulated time without a byte, and keeps the printer's time-out: a
// destination that takes nothing for that long is not on line, and a delivery that takes
// longer is lost.
class Printer : public PrinterPort {
  public:
    static constexpr Micros print_end_silence = 2'000'000;
    static constexpr Micros own_time_out = 10'000'000;

    // `time_out`: the printer's own (shorter ones are for tests).
    explicit Printer(std::unique_ptr<PrintDestination> destination, Micros time_out = own_time_out);
    ~Printer() override;
    bool ready() override;
    bool send(std::uint8_t byte) override;
    bool busy() override { return waiting_since_ >= 0; }
    void print_sent() override { sent_whole_ = true; }
    bool print_pending() override;
    // Emulated time has reached `now`: a print ends after two seconds without a byte, and
    // a delivery under way for longer than the time-out is given up.
    void time_passed(Micros now) override;
    bool take_lost_print() override;
    bool next_print_on_fresh_paper() override {
        return !printing_ && destination_->paper_per_print();
    }
    // The print under way (if any) ends now.
    void end_print();
    // The run stops: the print under way (if any) ends, and is delivered only if the
    // program had sent it whole and the printer was taking it. False when it was lost.
    bool stop();
    bool printing() const { return printing_; }

  private:
    std::unique_ptr<PrintDestination> destination_;
    Micros time_out_;
    bool printing_ = false;
    bool sent_whole_ = false;  // the program has sent all of the print under way
    bool lost_ = false;        // a delivery given up, not yet told
    Micros now_ = 0;
    Micros last_byte_ = 0;
    Micros waiting_since_ = -1;   // since when the destination takes nothing (-1: it does)
    Micros delivery_since_ = -1;  // when the last print was handed on (-1: none under way)
};

}  // namespace ondefica
