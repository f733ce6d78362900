// The printer port: bytes to the printer with the print position kept, the way back on line
// after a print broke off, and a wait after a print that a lost print cuts short.
#include <algorithm>

#include "machine/devices.h"
#include "machine/printer_commands.h"

namespace ondefica {

namespace {

// How long a busy printer is left before it is asked again.
constexpr Micros printer_retry = 10000;

}  // namespace

// ---- printer

bool Devices::send_to_printer(std::string_view bytes) {
    for (const char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        meter_.spend(cost::character);
        if (!printer_ || !printer_->ready()) return false;
        // A printer that takes nothing for now is asked again while emulated time passes
        // (the host goes on meanwhile), until it takes the byte or its time-out passes.
        while (!printer_->send(b))
            if (!printer_->busy())
                return false;
            else
                meter_.spend(printer_retry);
        at_line_start_ = b == '\n';
        // The print position counts printable characters since the last line end;
        // control sequences take no room on paper.
        if (escape_left_ < 0) {
            // the command byte after ESC: how many parameter bytes follow
            // (the port cannot measure a command of variable length: it counts none)
            escape_command_ = b;
            escape_left_ = std::max(0, escape_parameter_count(b));
        } else if (escape_left_ > 0) {
            --escape_left_;
            if (escape_command_ == 'W') double_width_ = b == '1' || b == 1;
        } else if (b == printer_escape) {
            escape_left_ = -1;
        } else if (b == '\r' || b == '\n' || b == '\f') {
            print_position_ = 0;
        } else if (b >= 32) {
            ++print_position_;
        }
    }
    return true;
}

bool Devices::printer_back_on_line() {
    if (!printer_failed_) return true;
    if (printer_ && printer_->next_print_on_fresh_paper()) {
        escape_left_ = 0;
    } else {
        // What a broken-off print left unfinished: the rest of a control sequence (zeros:
        // the header sets every mode it uses again), its line, double width.
        std::string rest;
        if (escape_left_ < 0) rest = "W0";
        if (escape_left_ > 0) rest.assign(static_cast<std::size_t>(escape_left_), '0');
        if (!send_to_printer(rest) || (!at_line_start_ && !send_to_printer("\r\n")) ||
            (double_width_ && !send_to_printer("\x1bW0"))) {
            raise_error();
            return false;
        }
    }
    printer_failed_ = false;
    double_width_ = false;
    at_line_start_ = true;
    print_position_ = 0;
    return true;
}

void Devices::printer_print(std::string_view text, bool ends_line) {
    meter_.spend(cost::call);
    if (!printer_back_on_line()) return;
    std::string bytes(text);
    if (ends_line) bytes += "\r\n";
    if (!send_to_printer(bytes)) {
        printer_failed_ = true;
        raise_error();  // the rest of this call is dropped
    }
}

void Devices::tab_to(int column) {
    if (!printer_back_on_line()) return;
    const int blanks = column - 1 - print_position_;
    if (blanks > 0)
        printer_print(std::string(static_cast<std::size_t>(blanks), ' '), false);
    else
        meter_.spend(cost::call);  // nothing to send, but the call still costs time
}

void Devices::busy_wait_after_print(long steps) {
    if (printer_) printer_->print_sent();
    // Step by step in slices of a millisecond's worth: the same time in all as busy_wait.
    // A print still on its way at the end keeps the wait going until it is delivered or
    // lost (the printer's time-out bounds it).
    constexpr long slice = 1000 / cost::busy_step + 1;
    for (long left = steps; left > 0 || (printer_ && printer_->print_pending()); left -= slice) {
        meter_.spend((left > 0 ? std::min(left, slice) : slice) * cost::busy_step);
        if (printer_ && printer_->take_lost_print()) {
            raise_error();
            return;
        }
    }
}

}  // namespace ondefica
