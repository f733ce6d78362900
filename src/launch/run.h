// One wiring for every host: what a run is made of, and the run of the program in a host.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/sound_log.h"
#include "launch/options.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "paper/destinations.h"
#include "program/app/program_state.h"

namespace ondefica {

// What a run needs besides its host: the data folder, where the emulated clock starts,
// where the printer's paper goes and the sound log.
struct RunParts {
    std::string data_folder;
    long long clock = 0;
    std::unique_ptr<PrintDestination> printer;  // nothing: no printer on the cable
    std::unique_ptr<SoundLog> sound_log;        // nothing: no log
};

// Where a part of the installation may be, in the order to try: `beside` the binary (in
// the build tree), at the path `relative` to the binary's folder (an installed tree,
// wherever it was installed or moved to), the path configured at build time.
std::vector<std::filesystem::path> installed_places(const std::string& beside,
                                                    const std::string& relative,
                                                    const std::string& configured);

// The first of the installed places that is a folder; the configured path when neither
// of the others is.
std::string installed_folder(const std::string& beside, const std::string& relative,
                             const std::string& configured);

// The data folder: the one given, else "data" beside the binary, else share/ondefica of
// the installed tree the binary is in, else the configured one.
std::string find_data_folder(const HostOptions& options);

// The folder of the message catalogues, found as the data folder is ("locale", share/locale).
std::string find_locale_folder();

// The emulated clock's start: the one given, else the local time now.
long long clock_start(const HostOptions& options);

// The parts that the options name, for a host of the kind given; nothing, with one line
// in `error`, for a data folder that does not exist, a bad printer or a sound log that
// cannot be written.
std::optional<RunParts> prepare_run(const HostOptions& options, PrinterHost kind,
                                    std::string& error);

// A run of the program: its host, and the machine and program state as they were when it
// ended.
struct ProgramRun {
    std::unique_ptr<Host> host;
    std::unique_ptr<SoundLog> sound_log;
    std::unique_ptr<SoundSink> speaker;  // the host's speaker and the log together
    std::unique_ptr<Machine> machine;
    std::unique_ptr<App> app;
    Printer* printer = nullptr;  // the devices own it
    bool exited = false;         // through option 9
    int exit_status = 0;
};

// Runs the program in `host` from `first` (nothing: start-up) until it exits or the host
// stops the run; a print under way ends with the run.
std::unique_ptr<ProgramRun> run_in_host(std::unique_ptr<Host> host, RunParts parts,
                                        Entry first = nullptr);

}  // namespace ondefica
