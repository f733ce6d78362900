// The program's entry: reads the host's options and settings and starts the window or
// headless host.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "launch/language.h"
#include "launch/launcher.h"
#include "launch/options.h"
#include "launch/run.h"
#include "launch/settings.h"

int main(int argc, char** argv) {
    using namespace ondefica;
    choose_language(find_locale_folder());
    set_translator(say);
    // A printer FIFO whose reader has gone is a printer off line, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit is a full disk: a write that fails, not the end of the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Closing the terminal it was started from ends the run as SIGTERM does: the window
    // keeps its place and the print under way is delivered.
    std::signal(SIGHUP, [](int) { std::raise(SIGTERM); });
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parse_options(args, error);
    if (!options) {
        std::fprintf(stderr, "ondefica: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::puts("ondefica " ONDEFICA_VERSION);
        return 0;
    }
    if (options->headless) return run_headless(*options);
    // The window reads the user's settings; what the command line says counts over them.
    HostOptions settings;
    std::vector<std::string> problems;
    if (const std::string path = settings_path(); !path.empty())
        read_settings(path, settings, problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "ondefica: %s\n", problem.c_str());
    options = parse_options(args, error, settings);
    return options ? run_window(*options, problems) : 2;
}
