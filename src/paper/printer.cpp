#include "paper/printer.h"

#include <cstdio>

namespace ondefica {

// ---- raw bytes

RawDestination::~RawDestination() {
    if (file_) std::fclose(file_);
}

bool RawDestination::ready(bool) {
    if (!file_) file_ = std::fopen(path_.c_str(), "ab");
    return file_ != nullptr;
}

bool RawDestination::put(std::uint8_t byte) {
    if (!ready(false)) return false;
    if (std::fputc(byte, file_) == EOF || std::fflush(file_) != 0) {
        // a device that went away: opened again at the next byte, if it can be
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

// ---- whole pages

bool PageDestination::ready(bool starts_print) {
    check_deliveries();
    if (failed_) {
        failed_ = false;  // told once; the next print tries again
        return false;
    }
    return !starts_print || can_start();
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

void PageDestination::delivery_failed(std::string reason) {
    // The program only learns that the printer is not on line; the reason goes to the
    // terminal.
    std::fprintf(stderr, "ondefica: the print was lost: %s\n", reason.c_str());
    failed_ = true;
    last_error_ = std::move(reason);
}

// ---- the port

Printer::Printer(std::unique_ptr<PrintDestination> destination)
    : destination_(destination ? std::move(destination) : std::make_unique<NoPrinter>()) {}

Printer::~Printer() {
    end_print();
}

bool Printer::ready() {
    return destination_->ready(!printing_);
}

bool Printer::send(std::uint8_t byte) {
    if (!destination_->put(byte)) return false;
    printing_ = true;
    last_byte_ = now_;
    return true;
}

void Printer::time_passed(Micros now) {
    now_ = now;
    destination_->poll();
    if (printing_ && now_ - last_byte_ >= print_end_silence) end_print();
}

void Printer::end_print() {
    if (!printing_) return;
    printing_ = false;
    destination_->print_ended();
}

}  // namespace ondefica
