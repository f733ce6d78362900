#include "launch/launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "launch/headless_run.h"
#include "launch/run.h"
#if ONDEFICA_HAVE_WINDOW
#include "hosts/window/window_host.h"
#endif

namespace ondefica {

namespace {

// The script's text, read up to a bound (a script is short; an endless file is not one).
// A FIFO or a pipe is read like a file.
bool read_script(const std::string& path, std::string& text, std::string& error) {
    constexpr std::size_t longest = std::size_t{4} << 20;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read the script " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        error = "the script " + path + " is a folder";
        return false;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read the script " + path + ": " + std::strerror(errno);
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > longest) {
            error = "the script " + path + " is longer than 4 MiB";
            break;
        }
    }
    close(fd);
    return error.empty();
}

}  // namespace

int run_headless(const HostOptions& options) {
    std::string text;
    if (!options.script.empty()) {
        std::string error;
        if (!read_script(options.script, text, error)) {
            std::fprintf(stderr, "ondefica: %s\n", error.c_str());
            return 2;
        }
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
