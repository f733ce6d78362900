#include "paper/printer.h"

#include <cstdio>
#include <utility>

#include "machine/message.h"

namespace ondefica {

// ---- whole pages

bool PageDestination::ready(bool starts_print) {
    check_deliveries();
    if (failed_) {
        failed_ = false;  // told once; the next print tries again
        return false;
    }
    return !starts_print || can_start();
}

bool PageDestination::take_failure() {
    check_deliveries();
    const bool failed = failed_;
    failed_ = false;
    return failed;
}

bool PageDestination::put(std::uint8_t byte) {
    paper_.feed(byte);
    return true;
}

void PageDestination::print_ended() {
    if (!paper_.blank()) {
        std::string error;
        if (!deliver(paper_, error)) delivery_failed(error);
    }
    paper_ = DotMatrixPrinter{};
}

void PageDestination::print_abandoned() {
    paper_ = DotMatrixPrinter{};  // never a page of a print cut short
}

void PageDestination::delivery_failed(const std::string& reason) {
    // The program only learns that the printer is not on line; the reason goes to the
    // terminal and to the picture.
    tell(Message(N_("the print was lost: %s"), reason));
    failed_ = true;
}

// ---- the port

Printer::Printer(std::unique_ptr<PrintDestination> destination, Micros time_out)
    : destination_(destination ? std::move(destination) : std::make_unique<NoPrinter>()),
      time_out_(time_out) {}

Printer::~Printer() {
    end_print();
}

bool Printer::ready() {
    return destination_->ready(!printing_);
}

bool Printer::send(std::uint8_t byte) {
    if (destination_->put(byte)) {
        if (!printing_) sent_whole_ = false;  // the first byte of a new print
        printing_ = true;
        last_byte_ = now_;
        waiting_since_ = -1;
        return true;
    }
    if (!destination_->busy()) {
        waiting_since_ = -1;
        return false;
    }
    if (waiting_since_ < 0) waiting_since_ = now_;
    if (now_ - waiting_since_ < time_out_) return false;  // busy: asked again later
    // Nothing taken for the whole time-out: not on line, and the print breaks off here.
    waiting_since_ = -1;
    end_print();
    return false;
}

bool Printer::print_pending() {
    return printing_ || (delivery_since_ >= 0 && destination_->delivering());
}

bool Printer::take_lost_print() {
    const bool lost = destination_->take_failure() || lost_;
    lost_ = false;
    return lost;
}

void Printer::time_passed(Micros now) {
    now_ = now;
    destination_->poll();
    // A print waiting for a busy destination is not over.
    if (printing_ && waiting_since_ < 0 && now_ - last_byte_ >= print_end_silence) end_print();
    if (delivery_since_ >= 0 && now_ - delivery_since_ >= time_out_) {
        if (destination_->delivering()) {
            destination_->delivery_given_up(now_ - delivery_since_);
            lost_ = true;
        }
        delivery_since_ = -1;
    }
}

void Printer::end_print() {
    if (!printing_) return;
    printing_ = false;
    destination_->print_ended();
    delivery_since_ = now_;
}

bool Printer::stop() {
    // A print whose first byte is still waiting for the printer is lost too.
    if (!printing_) return std::exchange(waiting_since_, -1) < 0;
    const bool whole = sent_whole_ && waiting_since_ < 0;
    printing_ = false;
    waiting_since_ = -1;
    if (whole) {
        destination_->print_ended();
    } else {
        destination_->print_abandoned();
    }
    return whole;
}

}  // namespace ondefica
