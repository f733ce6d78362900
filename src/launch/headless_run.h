// Running the whole program headless under a script, in-process: for the command line,
// the tests and the tools.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "launch/run.h"

namespace ondefica {

// What a scripted run leaves behind: the machine (screen, devices) and the program's
// state as they were when the script ended or the program exited.
struct HeadlessRun {
    std::unique_ptr<ProgramRun> program;
    HeadlessHost* host = nullptr;
    Machine* machine = nullptr;
    App* app = nullptr;
    bool exited = false;  // through exit_to_system
    int status = 0;       // the host's status: 0, or 1 for a failed expectation
    std::string error;    // a bad script
};

struct HeadlessRunOptions {
    std::string data_folder;
    std::string printer_path;  // empty: the printer is never ready
    std::string sound_log_path;
    long long clock = 1766059200;  // 2025-12-18 12:00:00
    Entry first = nullptr;         // default: start-up
};

// Puts another host around the headless one (a test that watches the machine as it runs).
using HostWrapper = std::function<std::unique_ptr<Host>(std::unique_ptr<HeadlessHost>)>;

// Runs the program under `script` (the script language of the headless host).
std::unique_ptr<HeadlessRun> run_headless_script(const std::string& script,
                                                 const HeadlessRunOptions& options,
                                                 const HostWrapper& wrap = {});

// Runs the program under parsed script commands with the run's parts, from `first`
// (nothing: start-up), until the script ends or the program exits.
std::unique_ptr<HeadlessRun> run_headless_commands(std::vector<ScriptCommand> commands,
                                                   RunParts parts, Entry first = nullptr,
                                                   const HostWrapper& wrap = {});

}  // namespace ondefica
