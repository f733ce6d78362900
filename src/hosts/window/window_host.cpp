#include "hosts/window/window_host.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/png/png_writer.h"
#include "hosts/scaling/scaling.h"
#include "hosts/window/desktop_folders.h"
#include "machine/cp860.h"
#include "machine/devices.h"
#include "machine/pc_keys.h"
#include "machine/screen.h"

namespace ondefica {

namespace {

constexpr int sample_rate = 44100;

// Square-wave speaker. Sounds arrive in emulated time; the sound card plays them in order,
// keeping the gaps between them, with short ramps at the edges so notes do not click.
// The device is paused while nothing sounds, so that no samples are asked for, and goes again
// when a sound is queued; after a longer silence it is closed, since the sound library's
// thread keeps waking for a paused device, and opened again for the next sound.
class Speaker final : public SoundSink {
  public:
    // `volume` from 0 to 100; 50 is a tenth of the full swing each way. `before_sound` runs
    // before each sound is queued (the host lets real time catch up with emulated time, so
    // that a sound is not heard before its moment).
    Speaker(int volume, std::function<void()> before_sound)
        : amplitude_(std::clamp(volume, 0, 100) * 100.0), before_sound_(std::move(before_sound)) {}
    bool open() {
        available_ = open_device();
        return available_;
    }
    ~Speaker() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }
    void sound(const Sound& s) override {
        if (!available_) return;
        if (before_sound_) before_sound_();
        if (device_ == 0 && !open_device()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(s);
            silent_.store(false, std::memory_order_relaxed);
        }
        if (!playing_) {
            SDL_PauseAudioDevice(device_, 0);
            playing_ = true;
        }
    }
    // Pauses the device once it has played out all that was queued (`real`: real time now),
    // and closes it after a long silence.
    void pause_when_silent(Micros real) {
        if (playing_ && silent_.load(std::memory_order_relaxed)) {
            SDL_PauseAudioDevice(device_, 1);
            playing_ = false;
            paused_at_ = real;
        } else if (!playing_ && device_ != 0 && real - paused_at_ > close_after) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
    }

  private:
    static constexpr Micros close_after = 5000000;

    bool open_device() {
        SDL_AudioSpec want{};
        want.freq = sample_rate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &Speaker::callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
        playing_ = false;  // paused until a sound comes
        return device_ != 0;
    }
    static void callback(void* self, Uint8* stream, int bytes) {
        static_cast<Speaker*>(self)->fill(reinterpret_cast<Sint16*>(stream),
                                          bytes / static_cast<int>(sizeof(Sint16)));
    }
    void fill(Sint16* out, int count) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A buffer begun with nothing queued is all silence: what sounded is played out.
        if (queue_.empty()) silent_.store(true, std::memory_order_relaxed);
        const double us_per_sample = 1e6 / have_.freq;
        for (int i = 0; i < count; ++i) {
            double value = 0;
            while (!queue_.empty()) {
                const Sound& s = queue_.front();
                if (!started_) {
                    cursor_us_ = std::max(cursor_us_, static_cast<double>(s.start));
                    started_ = true;
                }
                if (cursor_us_ >= static_cast<double>(s.start + s.length)) {
                    queue_.pop_front();
                    started_ = false;
                    continue;
                }
                const double into = cursor_us_ - static_cast<double>(s.start);
                if (into >= 0 && s.frequency_hz > 0 && into < static_cast<double>(s.sounding)) {
                    const double ramp_us = 2000;
                    const double edge = std::min(into, static_cast<double>(s.sounding) - into);
                    const double gain = std::min(1.0, edge / ramp_us);
                    phase_ += s.frequency_hz / have_.freq;
                    phase_ -= std::floor(phase_);
                    value = (phase_ < 0.5 ? 1.0 : -1.0) * gain;
                }
                cursor_us_ += us_per_sample;
                break;
            }
            out[i] = static_cast<Sint16>(value * amplitude_);
        }
    }

    double amplitude_;
    std::function<void()> before_sound_;
    SDL_AudioDeviceID device_ = 0;     // 0: closed
    bool available_ = false;           // a device opened at the start
    bool playing_ = false;             // not paused (main thread only)
    Micros paused_at_ = 0;             // real time
    std::atomic<bool> silent_{false};  // the last buffer found nothing queued
    SDL_AudioSpec have_{};
    std::mutex mutex_;
    std::deque<Sound> queue_;
    double cursor_us_ = 0;
    bool started_ = false;
    double phase_ = 0;
};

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

// A message with the path in place of its %s.
std::string with_path(std::string message, const std::string& path) {
    const auto at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, path);
    return message;
}

// A guess at the window manager's frame before the window exists: a title bar.
constexpr int frame_guess_top = 32;

class WindowHost final : public Host {
  public:
    explicit WindowHost(const WindowSettings& options) : options_(options) {}
    ~WindowHost() override {
        speaker_.reset();
        if (frame_log_) std::fclose(frame_log_);
        save_place();
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool open(std::string& error) {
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
            error = driver.empty() && asked ? SDL_GetError() : "no X11 or Wayland display";
            return false;
        }
        if (const auto folder = state_folder()) place_file_ = *folder + "/window";
        const Place place = first_place();
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        windowed_ = place.window;
        window_ = SDL_CreateWindow(options_.title.c_str(), place.window.x, place.window.y,
                                   place.window.w, place.window.h, flags);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window_, std::min(minimum_window.width, place.usable.w),
                                 std::min(minimum_window.height, place.usable.h));
        if (!place.fullscreen) keep_inside(place.usable, place.sized_by_desktop);
        // The picture is scaled in software onto the window's own surface: even pixels
        // and no graphics driver to load.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) {
            error = SDL_GetError();
            return false;
        }
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window_);
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) ==
                0 &&
            mode.refresh_rate >= 30 && mode.refresh_rate <= 360)
            refresh_ = 1000000 / mode.refresh_rate;
        // For measuring: every key and every frame presented, with their times.
        if (const char* log = std::getenv("ONDEFICA_FRAME_LOG"); log && *log) {
            frame_log_ = std::fopen(log, "w");
            if (frame_log_) std::setvbuf(frame_log_, nullptr, _IOLBF, 0);  // read as it grows
            if (frame_log_)
                std::fprintf(
                    frame_log_,
                    "# refresh %lld us; key REAL_US EMULATED_US; present REAL_US EMULATED_US "
                    "FIRST_ROW END_ROW\n",
                    static_cast<long long>(refresh_));
        }
        if (!options_.mute) {
            speaker_ = std::make_unique<Speaker>(options_.volume, [this] { catch_up(); });
            const bool opened = quietly("SDL_AUDIODRIVER", [this] {
                return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && speaker_->open();
            });
            if (!opened) speaker_.reset();  // no audio device: silent, timing kept
        }
        start_ = Clock::now();
        return true;
    }

    SoundSink* speaker() override { return speaker_.get(); }

    // Emulated time runs ahead of real time while nothing shows: the host sleeps only when
    // there is something to present at its moment, or when it is a long way ahead. So a
    // change is presented at its own time, at most once a refresh, and a program waiting
    // for a key wakes the process only at its next change (or after `longest_lead`).
    void advance(Micros now, bool idle, const Screen& screen, Devices& devices) override {
        const Micros step = now - last_now_;
        last_now_ = now;
        if (options_.fast && !idle) offset_ += step;  // fast: only waiting takes real time
        const bool changed = screen.changes() != seen_changes_;
        // With its timer on, the program keeps time with the user: it runs no more than a
        // refresh ahead, so that a key never comes late to a countdown.
        const bool timed = devices.timer_trap_is_on();
        // Time gained by keys taken early is given back while the program waits untimed and
        // nothing is about to show: its emulated time then runs at half speed.
        if (debt_ > 0 && idle && !changed && !timed) {
            const Micros back = std::min(debt_, step);
            offset_ -= back;
            debt_ -= back;
        }
        const Micros due = now - offset_;  // when this moment of emulated time is real
        const Micros real = real_micros();
        if (speaker_) speaker_->pause_when_silent(real);
        if (due > real) {
            // A change is shown at the next refresh, and at once when the program has gone
            // back to waiting for a key: a drawing's end is not held back a refresh.
            const bool frame_due =
                changed && (due >= next_frame_ || (idle && due >= last_present_ + refresh_ / 4));
            if (frame_due || due - real > (timed ? refresh_ : longest_lead)) {
                wait_until(due, screen, devices);
                // Taken by a key or not, what had changed shows before the key is answered.
                if (frame_due) present(screen, false);
            }
        } else {
            if (due < real - 250000) offset_ -= real - due;  // far behind: no race to catch up
            if ((changed && real >= next_frame_) || window_changed_) present(screen, false);
            if (real - last_events_ >= 4000) {
                last_events_ = real;
                SDL_Event e;
                while (SDL_PollEvent(&e)) handle(e, screen, devices);
                if (window_changed_) present(screen, false);
            }
            end_title_message(real);
        }
    }

    void program_ended(const Screen& screen) override { present(screen, true); }

  private:
    using Clock = std::chrono::steady_clock;

    struct Place {
        SDL_Rect window;  // position and size of the window's inside
        SDL_Rect usable;  // the usable area of its display
        bool fullscreen = false;
        bool sized_by_desktop = false;  // neither kept nor asked for
    };

    static SDL_Rect usable_area(int display) {
        SDL_Rect r{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0)
            SDL_GetDisplayBounds(display, &r);
        if (r.w <= 0 || r.h <= 0) r = {0, 0, 1024, 768};
        return r;
    }

    static bool inside(const SDL_Rect& r, const SDL_Rect& area) {
        return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w &&
               r.y + r.h <= area.y + area.h;
    }

    // Where the window starts: as it was left, when that is still on a display; the size
    // --scale names; else the largest picture the desktop's free area takes.
    Place first_place() const {
        Place p;
        const auto kept = place_file_.empty() ? std::nullopt : read_window_place(place_file_);
        int display = 0;
        if (kept) {
            const int count = SDL_GetNumVideoDisplays();
            for (int d = 0; d < count; ++d) {
                const SDL_Rect area = usable_area(d);
                const SDL_Rect framed{kept->x, kept->y - frame_guess_top, kept->width,
                                      kept->height + frame_guess_top};
                if (inside(framed, area)) {
                    display = d;
                    p.window = {kept->x, kept->y, kept->width, kept->height};
                    break;
                }
            }
        }
        p.usable = usable_area(display);
        const bool kept_fits = p.window.w > 0;
        if (options_.scale > 0) {
            const PictureSize size = window_size_for_scale(options_.scale);
            p.window.w = size.width;
            p.window.h = size.height;
        } else if (!kept_fits) {
            const PictureSize size =
                first_window_size(p.usable.w, std::max(1, p.usable.h - frame_guess_top));
            p.window.w = size.width;
            p.window.h = size.height;
            p.sized_by_desktop = true;
        }
        const SDL_Rect framed{p.window.x, p.window.y - frame_guess_top, p.window.w,
                              p.window.h + frame_guess_top};
        if (!kept_fits || !inside(framed, p.usable)) {
            p.window.x = p.usable.x + std::max(0, (p.usable.w - p.window.w) / 2);
            p.window.y = p.usable.y + frame_guess_top +
                         std::max(0, (p.usable.h - frame_guess_top - p.window.h) / 2);
        }
        p.fullscreen = options_.fullscreen || (kept && kept->fullscreen && options_.scale == 0);
        return p;
    }

    // Once the window manager has framed the window: the frame kept on the display, and a
    // window the desktop sized made to fit with its real frame.
    void keep_inside(const SDL_Rect& usable, bool sized_by_desktop) {
        // The window manager tells of its frame a moment after the window shows.
        int top = 0, left = 0, bottom = 0, right = 0;
        for (int tries = 0; tries < 30; ++tries) {
            SDL_PumpEvents();
            if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) break;
            if (top || left || bottom || right) break;
            SDL_Delay(5);
        }
        if (!(top || left || bottom || right)) top = frame_guess_top;  // not told: the guess
        int x, y, w, h;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        const int free_w = usable.w - left - right, free_h = usable.h - top - bottom;
        if (sized_by_desktop || w > free_w || h > free_h) {
            const PictureSize fit = first_window_size(std::max(1, free_w), std::max(1, free_h));
            if (sized_by_desktop || fit.width < w || fit.height < h) {
                w = std::min(w, fit.width);
                h = std::min(h, fit.height);
                if (sized_by_desktop) {
                    w = fit.width;
                    h = fit.height;
                }
            }
        }
        const SDL_Rect framed{x - left, y - top, w + left + right, h + top + bottom};
        if (!inside(framed, usable)) {
            x = usable.x + left + std::max(0, (free_w - w) / 2);
            y = usable.y + top + std::max(0, (free_h - h) / 2);
        }
        int now_w, now_h;
        SDL_GetWindowSize(window_, &now_w, &now_h);
        if (now_w != w || now_h != h) SDL_SetWindowSize(window_, w, h);
        SDL_SetWindowPosition(window_, x, y);
        windowed_ = {x, y, w, h};
    }

    void note_windowed_place() {
        if (SDL_GetWindowFlags(window_) &
            (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
            return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }

    void save_place() {
        if (!window_ || place_file_.empty()) return;
        note_windowed_place();
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        // Kept once, at the end of the run: a folder that cannot take it is said then.
        if (!write_window_place(place_file_,
                                {windowed_.x, windowed_.y, windowed_.w, windowed_.h, full}))
            std::fprintf(stderr, "ondefica: the window's size and place cannot be kept in %s\n",
                         place_file_.c_str());
    }

    // Sleeps until real time reaches `due`, taking the window's events meanwhile. A key ends
    // the sleep at once: the program takes it at the emulated moment it has reached, which
    // becomes real now (the time gained is kept as a debt).
    void wait_until(Micros due, const Screen& screen, Devices& devices) {
        for (;;) {
            Micros real = real_micros();
            end_title_message(real);
            if (real >= due) break;
            Micros wait = due - real;
            if (title_until_ != 0) wait = std::min(wait, title_until_ - real);
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, static_cast<int>((wait + 999) / 1000))) continue;
            const bool key = handle(e, screen, devices);
            if (window_changed_) present(screen, false);
            if (key) {
                real = real_micros();
                last_events_ = real;
                if (due > real) {
                    offset_ += due - real;
                    debt_ += due - real;
                }
                return;
            }
        }
        last_events_ = real_micros();
    }

    // Before a sound: real time catches up with the emulated moment reached, so that the
    // sound card plays it then. Any event cuts the wait short (it is taken at the next step).
    void catch_up() {
        for (;;) {
            const Micros wait = (last_now_ - offset_) - real_micros();
            if (wait <= 0) return;
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>((wait + 999) / 1000))) return;
        }
    }

    void end_title_message(Micros real) {
        if (title_until_ != 0 && real >= title_until_) {
            SDL_SetWindowTitle(window_, options_.title.c_str());
            title_until_ = 0;
        }
    }

    Micros real_micros() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
    }

    // Shows what changed on the display since the last frame (`force`: all of it).
    void present(const Screen& screen, bool force) {
        const Micros real = real_micros();
        seen_changes_ = screen.changes();
        // The rows that changed since the last frame, and the byte columns that changed in
        // them: only they are scaled again.
        DisplayChange change = display_change(shown_, screen.memory());
        int first_row = change.first_row, end_row = change.end_row;
        auto& column_changed = change.columns;
        const bool changed = screen.mode() != shown_mode_ || change.any();
        if (!force && !changed && !window_changed_) return;
        last_present_ = real;
        // Frames keep to a grid of refreshes while they come one a refresh.
        next_frame_ = real >= next_frame_ && real < next_frame_ + refresh_ ? next_frame_ + refresh_
                                                                           : real + refresh_;
        const bool whole = screen.mode() != shown_mode_ || force;
        shown_ = screen.memory();
        shown_mode_ = screen.mode();
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        const PictureSize source{screen.width(), 200};
        const PictureSize picture = picture_size(surface->w, surface->h, options_.scaling);
        if (picture.width <= 0 || picture.height <= 0) return;
        if (scaler_.source() != source || scaler_.target() != picture) {
            scaler_.configure(source, picture, options_.scaling);
            window_changed_ = true;
        }
        if (window_changed_ || whole) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            first_row = 0;
            end_row = 200;
            column_changed.fill(true);
        }
        window_changed_ = false;
        if (first_row >= end_row) return;
        // The changed columns as a few spans of source pixels (near ones joined); many
        // spans are taken as the whole width.
        std::vector<std::pair<int, int>> spans;
        const int pixels_per_byte = screen.mode() == 1 ? 4 : 8;
        for (int b = 0; b < static_cast<int>(display_row_bytes);) {
            if (!column_changed[static_cast<std::size_t>(b)]) {
                ++b;
                continue;
            }
            int e = b + 1;
            for (int gap = 0; e < static_cast<int>(display_row_bytes) && gap < 4; ++e) {
                if (column_changed[static_cast<std::size_t>(e)])
                    gap = 0;
                else
                    ++gap;
            }
            while (!column_changed[static_cast<std::size_t>(e - 1)]) --e;
            spans.emplace_back(b * pixels_per_byte, e * pixels_per_byte);
            b = e;
        }
        if (spans.size() > 4) spans = {{0, source.width}};
        display_rows(screen.memory(), screen.mode(), first_row, end_row, pixels_);
        const int left = (surface->w - picture.width) / 2, top = (surface->h - picture.height) / 2;
        // The scaler writes 0xRRGGBB pixels: straight into a surface of that layout, else
        // through a picture converted on the way.
        const SDL_PixelFormat* f = surface->format;
        const bool direct = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0x00FF00 &&
                            f->Bmask == 0x0000FF;
        if (direct) {
            SDL_LockSurface(surface);
            auto* base = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) +
                                                          top * surface->pitch) +
                         left;
            for (const auto& [x0, x1] : spans)
                scaler_.scale(pixels_.data(), source.width, base, surface->pitch / 4, first_row,
                              end_row, x0, x1);
            SDL_UnlockSurface(surface);
        } else {
            scaled_.resize(static_cast<std::size_t>(picture.width) * picture.height);
            scaler_.scale(pixels_.data(), source.width, scaled_.data(), picture.width, first_row,
                          end_row);
            SDL_Surface* from =
                SDL_CreateRGBSurfaceWithFormatFrom(scaled_.data(), picture.width, picture.height,
                                                   32, picture.width * 4, SDL_PIXELFORMAT_RGB888);
            if (from) {
                SDL_Rect dest{left, top, picture.width, picture.height};
                SDL_BlitSurface(from, nullptr, surface, &dest);
                SDL_FreeSurface(from);
            }
        }
        // Only the part of the window that the changed rows and columns reach goes to the
        // display.
        const bool all_columns =
            spans.size() == 1 && spans[0].first == 0 && spans[0].second == source.width;
        if (first_row == 0 && end_row == 200 && all_columns) {
            SDL_UpdateWindowSurface(window_);
        } else {
            const auto [ty0, ty1] = scaler_.target_rows(first_row, end_row);
            const int y0 = top + std::max(0, ty0 - 1);
            const int y1 = top + std::min(picture.height, ty1 + 1);
            std::vector<SDL_Rect> rects;
            for (const auto& [x0, x1] : spans) {
                if (all_columns) {
                    rects.push_back({0, y0, surface->w, y1 - y0});
                    break;
                }
                const auto [tx0, tx1] = scaler_.target_columns(x0, x1);
                const int rx0 = std::max(0, left + tx0 - 1);
                const int rx1 = std::min(surface->w, left + tx1 + 1);
                if (rx0 < rx1) rects.push_back({rx0, y0, rx1 - rx0, y1 - y0});
            }
            if (!rects.empty())
                SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        }
        if (frame_log_)
            std::fprintf(frame_log_, "present %lld %lld %d %d\n", static_cast<long long>(real),
                         static_cast<long long>(last_now_), first_row, end_row);
    }

    void show_in_title(const std::string& text) {
        SDL_SetWindowTitle(window_, (options_.title + " - " + text).c_str());
        title_until_ = real_micros() + 5000000;
    }

    // F12: the display at the monitor's shape, as this window draws it, in a new file of
    // the pictures folder.
    void screenshot(const Screen& screen) {
        const auto folder = pictures_folder();
        if (!folder) {
            show_in_title(with_path(options_.screenshot_refused, "~"));
            return;
        }
        const auto t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char stem[64];
        std::strftime(stem, sizeof stem, "ondefica-%Y-%m-%d-%H%M%S", &tm);
        std::string error;
        const auto path = create_new_file(*folder, stem, ".png", error);
        if (!path) {
            show_in_title(with_path(options_.screenshot_refused, shown_path(*folder)));
            return;
        }
        const std::vector<std::uint32_t> pixels =
            display_image(screen.memory(), screen.mode()).pixels;
        PictureScaler scaler;
        scaler.configure({screen.width(), 200}, screenshot_size,
                         options_.scaling == Scaling::smooth ? Scaling::smooth : Scaling::sharp);
        RgbImage image{screenshot_size.width, screenshot_size.height, scaler.scaled(pixels)};
        if (!write_png(*path, image)) {
            std::error_code ec;
            std::filesystem::remove(*path, ec);
            show_in_title(with_path(options_.screenshot_refused, shown_path(*folder)));
            return;
        }
        show_in_title(with_path(options_.screenshot_saved, shown_path(*path)));
    }

    void toggle_fullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (!full) note_windowed_place();
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        window_changed_ = true;
    }

    // True when the event gave the program a key.
    bool handle(const SDL_Event& e, const Screen& screen, Devices& devices) {
        switch (e.type) {
            case SDL_QUIT:
                throw HostStopped{};  // closing the window ends the program at once
            case SDL_WINDOWEVENT:
                window_changed_ = true;
                if (e.window.event == SDL_WINDOWEVENT_MOVED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    note_windowed_place();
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
                if (any) log_key();
                return any;
            }
            case SDL_KEYDOWN:
                if (!on_key_down(e.key, screen, devices)) return false;
                log_key();
                return true;
            default:
                break;
        }
        return false;
    }

    void log_key() {
        if (frame_log_)
            std::fprintf(frame_log_, "key %lld %lld\n", static_cast<long long>(real_micros()),
                         static_cast<long long>(last_now_));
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
        struct Map {
            SDL_Keycode sym;
            KeyPress press;
            bool keypad_digit;
        };
        static constexpr Map keys[] = {
            {SDLK_UP, key_up, false},
            {SDLK_KP_8, key_up, true},
            {SDLK_DOWN, key_down, false},
            {SDLK_KP_2, key_down, true},
            {SDLK_LEFT, key_left, false},
            {SDLK_KP_4, key_left, true},
            {SDLK_RIGHT, key_right, false},
            {SDLK_KP_6, key_right, true},
            {SDLK_RETURN, key_enter, false},
            {SDLK_KP_ENTER, key_enter, false},
            {SDLK_ESCAPE, key_esc, false},
            {SDLK_BACKSPACE, key_backspace, false},
            {SDLK_TAB, key_tab, false},
            {SDLK_HOME, key_home, false},
            {SDLK_KP_7, key_home, true},
            {SDLK_END, key_end, false},
            {SDLK_KP_1, key_end, true},
            {SDLK_PAGEUP, key_page_up, false},
            {SDLK_KP_9, key_page_up, true},
            {SDLK_PAGEDOWN, key_page_down, false},
            {SDLK_KP_3, key_page_down, true},
            {SDLK_INSERT, key_insert, false},
            {SDLK_DELETE, key_delete, false},
            {SDLK_F1, function_key(1), false},
            {SDLK_F2, function_key(2), false},
            {SDLK_F3, function_key(3), false},
            {SDLK_F4, function_key(4), false},
            {SDLK_F5, function_key(5), false},
            {SDLK_F6, function_key(6), false},
            {SDLK_F7, function_key(7), false},
            {SDLK_F8, function_key(8), false},
            {SDLK_F9, function_key(9), false},
            {SDLK_F10, function_key(10), false},
        };
        for (const Map& m : keys) {
            if (m.sym != sym) continue;
            devices.key_arrived(m.press);
            // With Num Lock on the keypad also types its digit: that text is not a key.
            if (m.keypad_digit && (k.keysym.mod & KMOD_NUM)) skip_text_ = true;
            return true;
        }
        return false;
    }

    WindowSettings options_;
    SDL_Window* window_ = nullptr;
    std::string place_file_;  // empty: no state folder
    SDL_Rect windowed_{0, 0, 0, 0};
    PictureScaler scaler_;
    std::vector<std::uint32_t> pixels_;  // the display, one pixel a display pixel
    std::vector<std::uint32_t> scaled_;  // for a window surface of another layout
    Micros title_until_ = 0;             // a message in the title until then
    std::unique_ptr<Speaker> speaker_;
    Clock::time_point start_;
    // The longest emulated time runs ahead of real time with nothing to show.
    static constexpr Micros longest_lead = 1000000;
    Micros refresh_ = 16667;  // the display's refresh period
    Micros last_now_ = 0;
    Micros offset_ = 0;  // emulated time minus real time
    Micros debt_ = 0;    // emulated time gained by keys taken ahead of real time
    Micros last_present_ = -1000000;
    Micros next_frame_ = 0;  // when the next frame is due
    Micros last_events_ = 0;
    std::uint64_t seen_changes_ = ~std::uint64_t{0};  // the display's change count last looked at
    std::FILE* frame_log_ = nullptr;
    DisplayMemory shown_{};
    int shown_mode_ = 0;
    bool window_changed_ = true;
    bool skip_text_ = false;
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
