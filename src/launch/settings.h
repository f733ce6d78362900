// The window's settings file: the options a user keeps, read so that no line of it can
// stop the program from starting.
#pragma once

#include <string>
#include <vector>

#include "launch/options.h"

namespace ondefica {

// Reads a settings file of `name = value` lines (blank lines and lines starting with # are
// skipped; the names are the options' allowed there: scale, scaling, fullscreen, printer,
// mute, volume) into `options`, each value checked as the window's command line checks it.
// Each line that cannot be used, and a file that exists but cannot be read (a folder, a
// FIFO or a device, one larger than 64 KiB, one that is not text), adds one message naming
// the file (and the line) to `problems`, and is left out; the rest is used. A printer that
// cannot be used leaves the printer off line, never the system's default. A file that does
// not exist is no problem.
void read_settings(const std::string& path, HostOptions& options,
                   std::vector<std::string>& problems);

// The same, from the text of a settings file named `path`.
void read_settings_text(const std::string& text, const std::string& path, HostOptions& options,
                        std::vector<std::string>& problems);

}  // namespace ondefica
