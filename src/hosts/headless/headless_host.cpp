#include "hosts/headless/headless_host.h"

#include <cerrno>
#include <cstring>

#include "hosts/png/png_writer.h"
#include "machine/devices.h"
#include "machine/screen_text.h"

namespace ondefica {

PrinterSwitch::PrinterSwitch(std::unique_ptr<PrintDestination> inner)
    : inner_(inner ? std::move(inner) : std::make_unique<NoPrinter>()) {}

bool PrinterSwitch::ready(bool starts_print) {
    if (state_ == State::offline) return false;
    if (state_ == State::counting && left_ <= 0) return false;
    return inner_->ready(starts_print);
}

bool PrinterSwitch::put(std::uint8_t byte) {
    if (!inner_->put(byte)) return false;
    if (state_ == State::counting) --left_;
    return true;
}

Message dump_screen(const Screen& screen, const std::string& path) {
    const auto failed = [](const std::string& file) {
        const int why = errno;
        return Message(N_("cannot write the dump %s: %s"), file,
                       why ? std::strerror(why) : "write error");
    };
    errno = 0;
    if (!write_picture_file(path + ".pic", screen.memory())) return failed(path + ".pic");
    errno = 0;
    if (!write_png(path + ".png", display_image(screen.memory(), screen.mode())))
        return failed(path + ".png");
    errno = 0;
    std::FILE* f = std::fopen((path + ".txt").c_str(), "w");
    if (!f) return failed(path + ".txt");
    for (const std::string& row : screen_text(screen)) std::fprintf(f, "%s\n", row.c_str());
    const bool written = !std::ferror(f);
    if (std::fclose(f) != 0 || !written) return failed(path + ".txt");
    return {};
}

namespace {

// The longest a settle line waits.
constexpr Micros settle_limit = 30'000'000;

// Whether every press the pointer gave has been taken and the program waits for a key.
bool pointer_quiet(bool idle, const Devices& devices) {
    return idle && devices.pointer_settled() && devices.keys_waiting() == 0 &&
           !devices.handler_pending() && !devices.handler_running();
}

// A press and a release at a display pixel, or nothing outside the mode's width.
void pointer_click(const ScriptCommand& c, PointerEvent::Button button, const Screen& screen,
                   Devices& devices) {
    if (c.x >= screen.width()) return;
    for (int n = 1; n <= c.clicks; ++n) {
        PointerEvent e{PointerEvent::Kind::press, button, c.x, c.y, n};
        devices.pointer_arrived(e);
        e.kind = PointerEvent::Kind::release;
        devices.pointer_arrived(e);
    }
}

}  // namespace

HeadlessHost::HeadlessHost(std::vector<ScriptCommand> script, PrinterSwitch* printer)
    : script_(std::move(script)), printer_(printer) {}

void HeadlessHost::run_command(const ScriptCommand& c, Micros now, const Screen* screen,
                               Devices* devices) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
        case Kind::wait:
            resume_at_ = now + static_cast<Micros>(c.seconds * 1e6);
            break;
        case Kind::key:
            if (devices && !ended_)
                for (const KeyPress& k : c.keys) devices->key_arrived(k);
            break;
        case Kind::dump:
            if (screen && !ended_) {
                Message failed = dump_screen(*screen, c.path);
                if (dump_error_.empty()) dump_error_ = std::move(failed);
            }
            break;
        case Kind::printer_online:
            if (printer_) printer_->set_online();
            break;
        case Kind::printer_offline:
            if (printer_) printer_->set_offline();
            break;
        case Kind::printer_fail_after:
            if (printer_) printer_->fail_after(c.bytes);
            break;
        case Kind::click:
        case Kind::rclick:
            if (screen && devices && !ended_)
                pointer_click(c,
                              c.kind == Kind::click ? PointerEvent::Button::primary
                                                    : PointerEvent::Button::secondary,
                              *screen, *devices);
            break;
        case Kind::wheel:
            if (devices && !ended_) {
                PointerEvent e{PointerEvent::Kind::wheel};
                e.notches = c.notches;
                devices->pointer_arrived(e);
            }
            break;
        case Kind::settle:
            settling_ = !ended_;
            settle_end_ = now + settle_limit;
            break;
        case Kind::expect_exit:
            if (!ended_ && failure_.empty()) {
                failure_message_ =
                    Message(N_("line %s: the program has not ended"), std::to_string(c.line));
                failure_ = english(failure_message_);
            }
            break;
    }
}

void HeadlessHost::advance(Micros now, bool idle, const Screen& screen, Devices& devices) {
    // Once the script has ended the run is over: what is asked of the machine afterwards
    // (a test reading its state) lets time pass quietly.
    if (stopped_) return;
    if (settling_) {
        if (now < settle_end_ && !pointer_quiet(idle, devices)) return;
        settling_ = false;
    }
    while (now >= resume_at_ && !settling_) {
        if (next_ >= script_.size()) {
            stopped_ = true;
            throw HostStopped{};
        }
        run_command(script_[next_++], now, &screen, &devices);
    }
}

void HeadlessHost::program_ended(const Screen&) {
    ended_ = true;
    // The rest of the script runs without the program: only its checks still count.
    while (next_ < script_.size()) run_command(script_[next_++], resume_at_, nullptr, nullptr);
}

}  // namespace ondefica
