// The far end of the printer cable and the printer port in front of it: the bytes as sent
// (a file or a device), whole pages through the dot-matrix page model, and the rule that
// ends a print.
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
    // The print is over. A delivery that fails is told once: by `take_failure`, or else
    // as "not ready" at the next byte.
    virtual void print_ended() {}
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

// The bytes as sent, appended to a file (one there is kept), or written to a character
// device or a FIFO. A FIFO that nobody reads, or a device that is not there, is not ready.
class RawDestination final : public PrintDestination {
  public:
    explicit RawDestination(std::string path) : path_(std::move(path)) {}
    ~RawDestination() override;
    RawDestination(const RawDestination&) = delete;
    RawDestination& operator=(const RawDestination&) = delete;
    bool ready(bool starts_print) override;
    bool put(std::uint8_t byte) override;

  private:
    std::string path_;
    int fd_ = -1;
};

// A destination of whole pages: the bytes go through the printer emulator, and when the
// print ends its pages are delivered. A print that leaves nothing on paper delivers nothing.
class PageDestination : public PrintDestination {
  public:
    bool ready(bool starts_print) final;
    bool put(std::uint8_t byte) final;
    void print_ended() final;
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

// The printer port of every host: it hands the bytes to a destination and ends a print
// after two seconds of emulated time without a byte.
class Printer : public PrinterPort {
  public:
    static constexpr Micros print_end_silence = 2'000'000;

    explicit Printer(std::unique_ptr<PrintDestination> destination);
    ~Printer() override;
    bool ready() override;
    bool send(std::uint8_t byte) override;
    // Emulated time has reached `now`: a print ends after two seconds without a byte.
    void time_passed(Micros now) override;
    bool take_lost_print() override { return destination_->take_failure(); }
    bool next_print_on_fresh_paper() override {
        return !printing_ && destination_->paper_per_print();
    }
    // The print under way (if any) ends now.
    void end_print();
    bool printing() const { return printing_; }

  private:
    std::unique_ptr<PrintDestination> destination_;
    bool printing_ = false;
    Micros now_ = 0;
    Micros last_byte_ = 0;
};

}  // namespace ondefica
