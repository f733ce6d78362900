#include "launch/launcher.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "launch/headless_run.h"
#include "launch/run.h"
#if ONDEFICA_HAVE_WINDOW
#include "hosts/window/window_host.h"
#endif

namespace ondefica {

int run_headless(const HostOptions& options) {
    std::string text;
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "ondefica: cannot read the script %s\n", options.script.c_str());
            return 2;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::string error;
    auto script =
        parse_script(text, options.script.empty() ? "(no script)" : options.script, error);
    if (!script) {
        std::fprintf(stderr, "ondefica: %s\n", error.c_str());
        return 2;
    }
    auto parts = prepare_run(options, PrinterHost::headless, error);
    if (!parts) {
        std::fprintf(stderr, "ondefica: %s\n", error.c_str());
        return 2;
    }
    const auto run = run_headless_commands(std::move(*script), std::move(*parts));
    const HeadlessHost& host = *run->host;
    if (!host.dump_error().empty()) {
        std::fprintf(stderr, "ondefica: %s\n", host.dump_error().c_str());
        return 2;
    }
    if (host.status() != 0) std::fprintf(stderr, "ondefica: %s\n", host.failure().c_str());
    return host.status();
}

int run_window(const HostOptions& options) {
#if ONDEFICA_HAVE_WINDOW
    std::string error;
    auto parts = prepare_run(options, PrinterHost::window, error);
    if (!parts) {
        std::fprintf(stderr, "ondefica: %s\n", error.c_str());
        return 2;
    }
    WindowSettings settings;
    settings.scale = options.scale;
    settings.fullscreen = options.fullscreen;
    settings.scaling = options.scaling;
    settings.fast = options.fast;
    settings.mute = options.mute;
    auto host = open_window(settings, error);
    if (!host) {
        std::fprintf(stderr,
                     "ondefica: no display is available for the window (%s); try --headless\n",
                     error.c_str());
        return 1;
    }
    const auto run = run_in_host(std::move(host), std::move(*parts));
    return run->exited ? run->exit_status : 0;
#else
    (void)options;
    std::fputs("ondefica: this build has no window; use --headless\n", stderr);
    return 1;
#endif
}

}  // namespace ondefica
