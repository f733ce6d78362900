#include "launch/run.h"

#include <cstdio>
#include <vector>

#include "launch/language.h"
#include "program/dispatch/dispatch_screens.h"
#include "program/menu/menu_screens.h"

namespace ondefica {

namespace {

// Sounds to several sinks at once: the host's speaker and the log.
class SoundTee final : public SoundSink {
  public:
    explicit SoundTee(std::vector<SoundSink*> sinks) : sinks_(std::move(sinks)) {}
    void sound(const Sound& s) override {
        for (SoundSink* sink : sinks_) sink->sound(s);
    }

  private:
    std::vector<SoundSink*> sinks_;
};

}  // namespace

std::unique_ptr<ProgramRun> run_in_host(std::unique_ptr<Host> host, RunParts parts, Entry first) {
    auto run = std::make_unique<ProgramRun>();
    run->host = std::move(host);
    run->sound_log = std::move(parts.sound_log);
    run->machine = std::make_unique<Machine>(*run->host, parts.data_folder);
    Devices& devices = run->machine->devices;
    if (run->sound_log) {
        std::vector<SoundSink*> sinks{run->sound_log.get()};
        if (SoundSink* speaker = run->host->speaker()) sinks.push_back(speaker);
        run->speaker = std::make_unique<SoundTee>(std::move(sinks));
        devices.set_sound_sink(run->speaker.get());
    }
    auto printer = std::make_unique<Printer>(std::move(parts.printer));
    run->printer = printer.get();
    devices.set_printer(std::move(printer));
    devices.set_clock_start(parts.clock);
    run->app = std::make_unique<App>(*run->machine);
    try {
        run->exit_status = run_program(*run->app, first ? first : start_up);
        run->exited = true;
        run->printer->end_print();  // the program has ended: so has its print
        run->host->program_ended(run->machine->screen);
    } catch (const HostStopped&) {
        // Stopped in the middle of a print, or while the printer took nothing: that print
        // is not delivered, and the user is told.
        if (!run->printer->stop())
            std::fprintf(stderr, "ondefica: %s\n",
                         tr("the print under way was lost: the program was closed before "
                            "the printer had taken all of it"));
    }
    return run;
}

}  // namespace ondefica
