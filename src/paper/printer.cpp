#include "paper/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ondefica {

// ---- raw bytes

RawDestination::~RawDestination() {
    if (fd_ >= 0) close(fd_);
}

bool RawDestination::ready(bool) {
    if (fd_ >= 0) return true;
    // Opened without waiting: a FIFO with no reader fails at once instead of blocking. Once
    // open, writes wait for the reader as a printer cable would.
    fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
               0666);
    if (fd_ < 0) return false;
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool RawDestination::put(std::uint8_t byte) {
    if (!ready(false)) return false;
    for (;;) {
        const ssize_t n = write(fd_, &byte, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    // a device that went away or a full disk: opened again at the next byte, if it can be
    close(fd_);
    fd_ = -1;
    return false;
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

void PageDestination::delivery_failed(const std::string& reason) {
    // The program only learns that the printer is not on line; the reason goes to the
    // terminal.
    std::fprintf(stderr, "ondefica: the print was lost: %s\n", reason.c_str());
    failed_ = true;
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
