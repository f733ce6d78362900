// Starting the program from the host's options: the same run, given the headless host or
// the window.
#pragma once

#include <string>
#include <vector>

#include "launch/options.h"

namespace ondefica {

// Runs the program headless under the script; returns the exit status (0, 1 for a failed
// expectation, 2 for a bad script, option or data folder) and writes one line to stderr
// on errors.
int run_headless(const HostOptions& options);

// Runs the program in a window; returns the exit status (1 when no display is available,
// 2 for a bad option or data folder). The settings' `problems` (told on standard error
// already) are shown in the window as it opens.
int run_window(const HostOptions& options, const std::vector<std::string>& problems = {});

}  // namespace ondefica
