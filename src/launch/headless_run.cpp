#include "launch/headless_run.h"

namespace ondefica {

std::unique_ptr<HeadlessRun> run_headless_commands(std::vector<ScriptCommand> commands,
                                                   RunParts parts, Entry first,
                                                   const HostWrapper& wrap) {
    auto run = std::make_unique<HeadlessRun>();
    // The script's printer commands turn a switch in front of the destination.
    auto printer = std::make_unique<PrinterSwitch>(std::move(parts.printer));
    auto host = std::make_unique<HeadlessHost>(std::move(commands), printer.get());
    parts.printer = std::move(printer);
    run->host = host.get();
    std::unique_ptr<Host> outer;
    if (wrap) {
        outer = wrap(std::move(host));
    } else {
        outer = std::move(host);
    }
    run->program = run_in_host(std::move(outer), std::move(parts), first);
    run->machine = run->program->machine.get();
    run->app = run->program->app.get();
    run->exited = run->program->exited;
    run->status = run->host->status();
    return run;
}

std::unique_ptr<HeadlessRun> run_headless_script(const std::string& script,
                                                 const HeadlessRunOptions& options,
                                                 const HostWrapper& wrap) {
    std::string error;
    auto commands = parse_script(script, "script", error);
    if (!commands) {
        auto run = std::make_unique<HeadlessRun>();
        run->error = error;
        run->status = 2;
        return run;
    }
    RunParts parts;
    parts.data_folder = options.data_folder;
    parts.clock = options.clock;
    if (!options.printer_path.empty())
        parts.printer = std::make_unique<RawDestination>(options.printer_path);
    if (!options.sound_log_path.empty())
        parts.sound_log = std::make_unique<SoundLog>(options.sound_log_path);
    return run_headless_commands(std::move(*commands), std::move(parts), options.first, wrap);
}

}  // namespace ondefica
