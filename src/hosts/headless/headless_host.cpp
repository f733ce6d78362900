#include "hosts/headless/headless_host.h"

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

bool dump_screen(const Screen& screen, const std::string& path) {
    bool ok = write_picture_file(path + ".pic", screen.memory());
    ok = write_png(path + ".png", display_image(screen.memory(), screen.mode())) && ok;
    std::FILE* f = std::fopen((path + ".txt").c_str(), "w");
    if (!f) return false;
    for (const std::string& row : screen_text(screen)) std::fprintf(f, "%s\n", row.c_str());
    return std::fclose(f) == 0 && ok;
}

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
            if (screen && !ended_ && !dump_screen(*screen, c.path) && dump_error_.empty())
                dump_error_ = "cannot write the dump " + c.path;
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
        case Kind::expect_exit:
            if (!ended_ && failure_.empty())
                failure_ = "line " + std::to_string(c.line) + ": the program has not ended";
            break;
    }
}

void HeadlessHost::advance(Micros now, bool, const Screen& screen, Devices& devices) {
    // Once the script has ended the run is over: what is asked of the machine afterwards
    // (a test reading its state) lets time pass quietly.
    if (stopped_) return;
    while (now >= resume_at_) {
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
