// The headless host: a virtual clock, keys and pointer presses from a script, dumps of the
// screen on request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/script.h"
#include "machine/host.h"
#include "machine/message.h"
#include "paper/printer.h"

namespace ondefica {

// The script's switch in front of the printer's destination: on line, not on line, or on
// line for N more bytes.
class PrinterSwitch final : public PrintDestination {
  public:
    explicit PrinterSwitch(std::unique_ptr<PrintDestination> inner);
    bool ready(bool starts_print) override;
    bool put(std::uint8_t byte) override;
    bool busy() const override { return inner_->busy(); }
    void print_ended() override { inner_->print_ended(); }
    void print_abandoned() override { inner_->print_abandoned(); }
    bool delivering() override { return inner_->delivering(); }
    void delivery_given_up(Micros waited) override { inner_->delivery_given_up(waited); }
    void poll() override { inner_->poll(); }
    bool take_failure() override { return inner_->take_failure(); }
    bool paper_per_print() const override { return inner_->paper_per_print(); }
    void set_online() { state_ = State::online; }
    void set_offline() { state_ = State::offline; }
    void fail_after(long bytes) {
        state_ = State::counting;
        left_ = bytes;
    }

  private:
    std::unique_ptr<PrintDestination> inner_;
    enum class State { online, offline, counting } state_ = State::online;
    long left_ = 0;
};

class HeadlessHost final : public Host {
  public:
    // `printer`: the switch the script's printer commands turn (nothing: they do nothing).
    // Sounds go nowhere (a sound log is put in front of the host by the run).
    HeadlessHost(std::vector<ScriptCommand> script, PrinterSwitch* printer);

    void advance(Micros now, bool idle, const Screen& screen, Devices& devices) override;
    void program_ended(const Screen& screen) override;

    // After the run: 0, or 1 when an expectation failed (its message in `failure`).
    int status() const { return failure_.empty() ? 0 : 1; }
    const std::string& failure() const { return failure_; }
    // The same, for the launcher to say in the user's language.
    const Message& failure_message() const { return failure_message_; }
    // The first dump that could not be written (empty: none).
    const Message& dump_error() const { return dump_error_; }

  private:
    void run_command(const ScriptCommand& c, Micros now, const Screen* screen, Devices* devices);

    std::vector<ScriptCommand> script_;
    std::size_t next_ = 0;
    Micros resume_at_ = 0;
    bool settling_ = false;  // a settle line waits for the pointer's presses to be taken
    Micros settle_end_ = 0;
    PrinterSwitch* printer_;
    bool ended_ = false;
    bool stopped_ = false;
    std::string failure_;
    Message failure_message_;
    Message dump_error_;
};

// Writes PATH.pic, PATH.png and PATH.txt of the screen; the file that could not be written
// and why (empty: all three were).
Message dump_screen(const Screen& screen, const std::string& path);

}  // namespace ondefica
