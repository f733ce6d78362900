#include "launch/launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "launch/headless_run.h"
#include "launch/language.h"
#include "launch/run.h"
#if ONDEFICA_HAVE_WINDOW
#include <dlfcn.h>

#include <filesystem>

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
        error = format(tr("cannot read the script %s: %s"), path, std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        error = format(tr("the script %s is a folder"), path);
        return false;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = format(tr("cannot read the script %s: %s"), path, std::strerror(errno));
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > longest) {
            error = format(tr("the script %s is longer than 4 MiB"), path);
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
    Message why;
    auto script =
        parse_script(text, options.script.empty() ? tr("(no script)") : options.script, why);
    if (!script) {
        std::fprintf(stderr, "ondefica: %s\n", say(why).c_str());
        return 2;
    }
    std::string error;
    auto parts = prepare_run(options, PrinterHost::headless, error);
    if (!parts) {
        std::fprintf(stderr, "ondefica: %s\n", error.c_str());
        return 2;
    }
    const auto run = run_headless_commands(std::move(*script), std::move(*parts));
    const HeadlessHost& host = *run->host;
    // A dump that was not written is a failed run: the pictures asked for are not there.
    if (!host.dump_error().empty()) {
        std::fprintf(stderr, "ondefica: %s\n", say(host.dump_error()).c_str());
        return 1;
    }
    if (host.status() != 0)
        std::fprintf(stderr, "ondefica: %s\n", say(host.failure_message()).c_str());
    return host.status();
}

#if ONDEFICA_HAVE_WINDOW
namespace {

// Loads the window module and opens the window; nothing, with the reason, when the module
// cannot be found or loaded or there is no display.
// `loaded`: whether the module was found and loaded (else the failure is not the display's).
std::unique_ptr<Host> load_window(const WindowSettings& settings, bool& loaded,
                                  std::string& error) {
    namespace fs = std::filesystem;
    const std::string name = "ondefica-window.so";
    std::error_code ec;
    const auto places =
        installed_places(name, std::string(ONDEFICA_WINDOW_MODULE_RELATIVE) + "/" + name,
                         std::string(ONDEFICA_WINDOW_MODULE_INSTALLED) + "/" + name);
    std::string load_error;
    for (const fs::path& place : places) {
        if (!fs::is_regular_file(place, ec)) continue;
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            load_error = dlerror();
            continue;
        }
        // The module stays loaded for the rest of the run: the host's code lives in it.
        const auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(module, window_module_entry));
        if (!entry) {
            load_error = format(tr("%s has no window host"), place.string());
            continue;
        }
        loaded = true;
        return std::unique_ptr<Host>(entry(settings, error));
    }
    error =
        load_error.empty() ? format(tr("the window host %s is not installed"), name) : load_error;
    return nullptr;
}

}  // namespace
#endif

int run_window(const HostOptions& options, const std::vector<std::string>& problems) {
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
    settings.volume = options.volume;
    settings.title = "Onde Fica?";
    settings.translate = say;
    bool loaded = false;
    auto host = load_window(settings, loaded, error);
    if (!loaded) {
        std::fprintf(
            stderr, "ondefica: %s\n",
            format(tr("the window host cannot be loaded (%s); try --headless"), error).c_str());
        return 1;
    }
    if (!host) {
        std::fprintf(
            stderr, "ondefica: %s\n",
            format(tr("no display is available for the window (%s); try --headless"), error)
                .c_str());
        return 1;
    }
    // What the rooms tell the user (a failed print) is shown on the picture too.
    Host* shown = host.get();
    set_listener([shown](const std::string& text) { shown->notice(text); });
    // Started from a menu, nobody reads standard error: the settings' first problem shows.
    if (problems.size() == 1) shown->notice(problems.front());
    if (problems.size() > 1)
        shown->notice(format(tr("%s (and %s more problems in the settings)"), problems.front(),
                             std::to_string(problems.size() - 1)));
    const auto run = run_in_host(std::move(host), std::move(*parts));
    set_listener(nullptr);
    return run->exited ? run->exit_status : 0;
#else
    (void)options;
    (void)problems;
    std::fprintf(stderr, "ondefica: %s\n", tr("this build has no window; use --headless"));
    return 1;
#endif
}

}  // namespace ondefica
