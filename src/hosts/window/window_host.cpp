// The window host: the machine's display in a window, the desktop's keys as the PC's,
// screenshots, and emulated time kept in step with real time (the speaker, the placement
// and the presentation are files of their own beside this one).
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/png/png_writer.h"
#include "hosts/scaling/scaling.h"
#include "hosts/window/desktop_folders.h"
#include "hosts/window/window_icon.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_placement.h"
#include "hosts/window/window_pointer.h"
#include "hosts/window/window_presentation.h"
#include "hosts/window/window_speaker.h"
#include "machine/cp860.h"
#include "machine/devices.h"
#include "machine/display_image.h"
#include "machine/message.h"
#include "machine/pc_keys.h"
#include "machine/screen.h"

namespace ondefica {

namespace {

// Runs `open` with standard error put aside: the display and sound libraries tell of every
// driver and device they try and fail on. What they said is passed on only when nothing
// opened after all and the user asked for a driver by name (in the variable `asked`).
template <typename Open>
bool quietly(const char* asked, Open open) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* aside = std::tmpfile();
    if (saved < 0 || !aside) {
        if (aside) std::fclose(aside);
        if (saved >= 0) ::close(saved);
        return open();
    }
    ::dup2(::fileno(aside), 2);
    const bool opened = open();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    if (!opened && std::getenv(asked)) {
        std::rewind(aside);
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, aside)) > 0)
            std::fwrite(buffer, 1, n, stderr);
    }
    std::fclose(aside);
    return opened;
}

// A path with the home folder written as ~, for the title.
std::string shown_path(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (home && *home && path.rfind(std::string(home) + "/", 0) == 0)
        return "~" + path.substr(std::strlen(home));
    return path;
}

class WindowHost final : public Host {
  public:
    explicit WindowHost(const WindowSettings& options)
        : options_(options), presentation_(options.scaling) {}
    ~WindowHost() override {
        // A device still open is left paused to the end of the process: closing it waits
        // for the sound library's thread, which the closing of the window need not.
        const bool sound_open = speaker_ && speaker_->device_open();
        speaker_.reset();
        pointer_.reset();  // its cursors go before SDL does
        if (frame_log_) std::fclose(frame_log_);
        placement_.save(window_);
        if (window_) SDL_DestroyWindow(window_);
        if (sound_open)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        else
            SDL_Quit();
    }

    bool open(std::string& error) {
        if (options_.translate) set_translator(options_.translate);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // An off-screen driver shows nobody anything: only when asked for by name.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        std::string driver;
        const bool shown = quietly("SDL_VIDEODRIVER", [&] {
            if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
            driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
            return !((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
                     !(asked && SDL_strcasecmp(asked, driver.c_str()) == 0));
        });
        if (!shown) {
            error = driver.empty() && asked ? SDL_GetError()
                                            : translated(Message(N_("no X11 or Wayland display")));
            return false;
        }
        if (const auto folder = state_folder()) placement_.keep_in(*folder + "/window");
        const WindowPlacement::Place place =
            placement_.first_place(options_.scale, options_.fullscreen);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(options_.title.c_str(), place.window.x, place.window.y,
                                   place.window.w, place.window.h, flags);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        set_icon();
        SDL_SetWindowMinimumSize(window_, std::min(minimum_window.width, place.usable.w),
                                 std::min(minimum_window.height, place.usable.h));
        if (!place.fullscreen)
            placement_.keep_inside(window_, place.usable, place.sized_by_desktop);
        // The picture is scaled in software onto the window's own surface: even pixels
        // and no graphics driver to load.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) {
            error = SDL_GetError();
            return false;
        }
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window_);
        pointer_ = std::make_unique<WindowPointer>(options_.scaling);
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) ==
                0 &&
            mode.refresh_rate >= 30 && mode.refresh_rate <= 360)
            pacing_.set_refresh(1000000 / mode.refresh_rate);
        // For measuring: every key and every frame presented, with their times.
        if (const char* log = std::getenv("ONDEFICA_FRAME_LOG"); log && *log) {
            frame_log_ = std::fopen(log, "w");
            if (frame_log_) std::setvbuf(frame_log_, nullptr, _IOLBF, 0);  // read as it grows
            if (frame_log_)
                std::fprintf(
                    frame_log_,
                    "# refresh %lld us; key REAL_US EMULATED_US; click REAL_US EMULATED_US; "
                    "present REAL_US EMULATED_US FIRST_ROW END_ROW\n",
                    static_cast<long long>(pacing_.refresh()));
        }
        if (!options_.mute) {
            speaker_ = std::make_unique<Speaker>(options_.volume, [this] { catch_up(); });
            const bool opened = quietly("SDL_AUDIODRIVER", [this] {
                return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && speaker_->open();
            });
            if (!opened) {
                // No sound device: the program goes on silent, timing kept, and says so once.
                speaker_.reset();
                const char* driver = std::getenv("SDL_AUDIODRIVER");
                const Message said =
                    driver && *driver
                        ? Message(N_("no sound device (SDL_AUDIODRIVER=%s): the program goes on "
                                     "without sound"),
                                  driver)
                        : Message(N_("no sound device: the program goes on without sound"));
                tell(said);
                silent_notice_ = translated(said);
            }
        }
        start_ = Clock::now();
        if (!silent_notice_.empty()) notify(silent_notice_);
        return true;
    }

    SoundSink* speaker() override { return speaker_.get(); }

    // Emulated time runs ahead of real time while nothing shows: the host sleeps only when
    // there is something to present at its moment, or when it is a long way ahead. So a
    // change is presented at its own time, at most once a refresh, and a program waiting
    // for a key wakes the process only at its next change (or after `longest_lead`).
    void advance(Micros now, bool idle, const Screen& screen, Devices& devices) override {
        const bool changed = presentation_.changed(screen);
        const Micros real = real_micros();
        if (speaker_) {
            speaker_->pause_when_silent();
            // The sound card's clock leads (see catch_up).
            if (const auto wanted = speaker_->program_time()) pacing_.run_on_to(*wanted, real);
        }
        // Fast: only waiting takes real time.
        if (options_.fast && !idle) pacing_.skip(now - pacing_.last_now());
        // With its timer on, the program keeps time with the user (the rule runs it no more
        // than a refresh ahead, so that a key never comes late to a countdown); time gained
        // by keys taken early is given back while it waits untimed and nothing is to show.
        const Pacing::Step step =
            pacing_.step(now, idle, changed, devices.timer_trap_is_on(), real);
        if (step.sleep) {
            wait_until(step.due, screen, devices);
            // Taken by a key or not, what had changed shows before the key is answered.
            if (step.present) present(screen, false);
        } else if (step.due <= real) {
            if (step.present || presentation_.window_has_changed()) present(screen, false);
            if (real - last_events_ >= 4000) {
                last_events_ = real;
                SDL_Event e;
                while (SDL_PollEvent(&e)) handle(e, screen, devices);
                if (presentation_.window_has_changed()) present(screen, false);
            }
            end_title_message(real, screen);
        }
        // What lies under the mouse may have changed with the picture.
        if (shape_due_) {
            shape_due_ = false;
            pointer_->show_shape(window_, screen, devices);
        }
    }

    void program_ended(const Screen& screen) override { present(screen, true); }

    void notice(const std::string& text) override { notify(text); }

  private:
    using Clock = std::chrono::steady_clock;

    // Sleeps until real time reaches `due`, taking the window's events meanwhile. A key ends
    // the sleep at once: the program takes it at the emulated moment it has reached, which
    // becomes real now (the time gained is kept as a debt).
    void wait_until(Micros due, const Screen& screen, Devices& devices) {
        for (;;) {
            Micros real = real_micros();
            end_title_message(real, screen);
            if (real >= due) break;
            Micros wait = due - real;
            if (title_until_ != 0) wait = std::min(wait, title_until_ - real);
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, static_cast<int>((wait + 999) / 1000))) continue;
            const bool key = handle(e, screen, devices);
            if (presentation_.window_has_changed()) present(screen, false);
            if (key) {
                real = real_micros();
                last_events_ = real;
                pacing_.woken_by_key(due, real);
                return;
            }
        }
        last_events_ = real_micros();
    }

    // Before a sound: real time catches up with the emulated moment reached, so that the
    // sound card plays it then. Any event cuts the wait short (it is taken at the next step).
    // While the sound card plays, its clock leads: a card that plays faster than real time
    // takes the program along, so that no sound comes after its moment in the stream.
    void catch_up() {
        if (const auto wanted = speaker_->program_time()) pacing_.run_on_to(*wanted, real_micros());
        for (;;) {
            const Micros wait = pacing_.real_time_of(pacing_.last_now()) - real_micros();
            if (wait <= 0) return;
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>((wait + 999) / 1000))) return;
        }
    }

    void end_title_message(Micros real, const Screen& screen) {
        if (title_until_ != 0 && real >= title_until_) {
            SDL_SetWindowTitle(window_, options_.title.c_str());
            title_until_ = 0;
            presentation_.clear_notice();
            present(screen, false);
        }
    }

    // The window's own icon, for taskbars and window lists that do not look for the
    // desktop entry's.
    void set_icon() {
        SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(
            const_cast<std::uint32_t*>(window_icon_pixels), window_icon_size, window_icon_size, 32,
            window_icon_size * 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        if (!icon) return;  // the desktop entry's icon is still there
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

    Micros real_micros() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
    }

    // Shows what changed on the display since the last frame (`force`: all of it).
    void present(const Screen& screen, bool force) {
        const Micros real = real_micros();
        const auto rows = presentation_.present(window_, screen, force, real, pacing_);
        if (rows) shape_due_ = true;
        if (rows && frame_log_)
            std::fprintf(frame_log_, "present %lld %lld %d %d\n", static_cast<long long>(real),
                         static_cast<long long>(pacing_.last_now()), rows->first, rows->second);
    }

    // A message for the user for five seconds: in the title and over the picture (where
    // it is seen in full screen too).
    void notify(const std::string& text) {
        SDL_SetWindowTitle(window_, (options_.title + " - " + text).c_str());
        presentation_.set_notice(text);
        title_until_ = real_micros() + 5000000;
    }

    // F12: the display at the monitor's shape, as this window draws it, in a new file of
    // the pictures folder.
    void screenshot(const Screen& screen) {
        const auto folder = pictures_folder();
        if (!folder) {
            notify(
                translated(Message(N_("no screenshot: HOME is not set, so there is no "
                                      "pictures folder"))));
            return;
        }
        const auto t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char stem[64];
        std::strftime(stem, sizeof stem, "ondefica-%Y-%m-%d-%H%M%S", &tm);
        Message error;
        const auto path = create_new_file(*folder, stem, ".png", error);
        if (!path) {
            notify(translated(Message(N_("no screenshot: %s"), translated(error))));
            return;
        }
        const std::vector<std::uint32_t> pixels =
            display_image(screen.memory(), screen.mode()).pixels;
        PictureScaler scaler;
        scaler.configure({screen.width(), 200}, screenshot_size,
                         options_.scaling == Scaling::smooth ? Scaling::smooth : Scaling::sharp);
        RgbImage image{screenshot_size.width, screenshot_size.height, scaler.scaled(pixels)};
        errno = 0;
        if (!write_png(*path, image)) {
            const int why = errno;
            std::error_code ec;
            std::filesystem::remove(*path, ec);
            notify(translated(Message(N_("no screenshot: cannot write %s: %s"), shown_path(*path),
                                      why ? std::strerror(why) : "?")));
            return;
        }
        notify(translated(Message(N_("screenshot saved as %s"), shown_path(*path))));
    }

    void toggle_fullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (!full) placement_.note_windowed_place(window_);
        if (full) placement_.left_fullscreen();
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        presentation_.window_changed();
    }

    // True when the event gave the program a key.
    bool handle(const SDL_Event& e, const Screen& screen, Devices& devices) {
        if (pointer_->handle(e, window_, screen, devices)) {
            log_input("click");
            return true;
        }
        switch (e.type) {
            case SDL_QUIT:
                throw HostStopped{};  // closing the window ends the program at once
            case SDL_WINDOWEVENT:
                presentation_.window_changed();
                placement_.refit_after_fullscreen(window_);
                if (e.window.event == SDL_WINDOWEVENT_MOVED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    placement_.note_windowed_place(window_);
                break;
            case SDL_TEXTINPUT: {
                if (skip_text_) {
                    skip_text_ = false;
                    break;
                }
                bool any = false;
                const Cp860Conversion c = utf8_to_cp860(e.text.text);
                if (c.ok())
                    for (const char ch : c.bytes)
                        if (static_cast<std::uint8_t>(ch) >= 32) {
                            devices.key_arrived({static_cast<std::uint8_t>(ch), 0});
                            any = true;
                        }
                if (any) log_input("key");
                return any;
            }
            case SDL_KEYDOWN:
                if (!on_key_down(e.key, screen, devices)) return false;
                log_input("key");
                return true;
            default:
                break;
        }
        return false;
    }

    void log_input(const char* what) {
        if (frame_log_)
            std::fprintf(frame_log_, "%s %lld %lld\n", what, static_cast<long long>(real_micros()),
                         static_cast<long long>(pacing_.last_now()));
    }

    // True when the press went to the program.
    bool on_key_down(const SDL_KeyboardEvent& k, const Screen& screen, Devices& devices) {
        skip_text_ = false;
        const SDL_Keycode sym = k.keysym.sym;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt) {
            if (!k.repeat) toggle_fullscreen();
            skip_text_ = true;
            return false;
        }
        if (sym == SDLK_F11) {
            if (!k.repeat) toggle_fullscreen();
            return false;
        }
        if (sym == SDLK_F12) {
            if (!k.repeat) screenshot(screen);
            return false;
        }
        const auto key = pc_key_of(sym);
        if (!key) return false;
        devices.key_arrived(key->press);
        // With Num Lock on the keypad also types its digit: that text is not a key.
        if (key->keypad_digit && (k.keysym.mod & KMOD_NUM)) skip_text_ = true;
        return true;
    }

    WindowSettings options_;
    SDL_Window* window_ = nullptr;
    WindowPlacement placement_;
    Presentation presentation_;
    Pacing pacing_;
    Micros title_until_ = 0;     // a message in the title and over the picture until then
    std::string silent_notice_;  // no sound device: told once the window shows
    std::unique_ptr<Speaker> speaker_;
    Clock::time_point start_;
    Micros last_events_ = 0;
    std::FILE* frame_log_ = nullptr;
    bool skip_text_ = false;
    std::unique_ptr<WindowPointer> pointer_;
    bool shape_due_ = false;  // a frame was presented: the pointer's shape is asked again
};

}  // namespace

std::unique_ptr<Host> open_window(const WindowSettings& settings, std::string& error) {
    auto host = std::make_unique<WindowHost>(settings);
    if (!host->open(error)) return nullptr;
    SDL_StartTextInput();
    return host;
}

}  // namespace ondefica

extern "C" __attribute__((visibility("default"))) ondefica::Host* ondefica_open_window(
    const ondefica::WindowSettings& settings, std::string& error) {
    return ondefica::open_window(settings, error).release();
}
