#include "hosts/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "hosts/png/png_writer.h"
#include "machine/cp860.h"
#include "machine/devices.h"
#include "machine/pc_keys.h"
#include "machine/screen.h"

namespace ondefica {

namespace {

constexpr int sample_rate = 44100;

// Square-wave speaker. Sounds arrive in emulated time; the sound card plays them in order,
// keeping the gaps between them, with short ramps at the edges so notes do not click.
class Speaker final : public SoundSink {
  public:
    // `volume` from 0 to 100; 50 is a tenth of the full swing each way.
    explicit Speaker(int volume) : amplitude_(std::clamp(volume, 0, 100) * 100.0) {}
    bool open() {
        SDL_AudioSpec want{};
        want.freq = sample_rate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &Speaker::callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    ~Speaker() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }
    void sound(const Sound& s) override {
        if (device_ == 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(s);
    }

  private:
    static void callback(void* self, Uint8* stream, int bytes) {
        static_cast<Speaker*>(self)->fill(reinterpret_cast<Sint16*>(stream),
                                          bytes / static_cast<int>(sizeof(Sint16)));
    }
    void fill(Sint16* out, int count) {
        std::lock_guard<std::mutex> lock(mutex_);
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
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    std::mutex mutex_;
    std::deque<Sound> queue_;
    double cursor_us_ = 0;
    bool started_ = false;
    double phase_ = 0;
};

std::string pictures_folder() {
    const char* home = std::getenv("HOME");
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR")) return xdg;
    if (!home) return ".";
    const std::string pictures = std::string(home) + "/Pictures";
    std::error_code ec;
    return std::filesystem::is_directory(pictures, ec) ? pictures : std::string(home);
}

class WindowHost final : public Host {
  public:
    explicit WindowHost(const WindowSettings& options) : options_(options) {}
    ~WindowHost() override {
        speaker_.reset();
        if (picture_) SDL_FreeSurface(picture_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool open(std::string& error) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        int w = 960, h = 720;
        if (options_.scale > 0) {
            w = 320 * options_.scale;
            h = 240 * options_.scale;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        // The picture is scaled in software onto the window's own surface: sharp pixels
        // and no graphics driver to load.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) {
            error = SDL_GetError();
            return false;
        }
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window_);
        if (!options_.mute && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            speaker_ = std::make_unique<Speaker>(options_.volume);
            if (!speaker_->open()) speaker_.reset();  // no audio device: silent, timing kept
        }
        start_ = Clock::now();
        return true;
    }

    SoundSink* speaker() override { return speaker_.get(); }

    void advance(Micros now, bool idle, const Screen& screen, Devices& devices) override {
        const Micros step = now - last_now_;
        last_now_ = now;
        if (options_.fast && !idle) offset_ += step;  // fast: only waiting takes real time
        Micros ahead = (now - offset_) - real_micros();
        // Let the emulated machine run a little ahead, then sleep: waiting costs (almost)
        // nothing.
        // A key ends the sleep at once, so the program answers it without waiting for the
        // real clock to catch up.
        if (ahead > 30000) {
            present(screen, false);
            while (ahead > 1000) {
                SDL_Event e;
                if (SDL_WaitEventTimeout(&e,
                                         static_cast<int>(std::min<Micros>(ahead / 1000, 50)))) {
                    handle(e, screen, devices);
                    if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT) break;
                }
                ahead = (now - offset_) - real_micros();
            }
            last_events_ = real_micros();  // the wait above has taken the events
        } else if (ahead < -250000) {
            offset_ += ahead;  // far behind (a slow step): do not race to catch up
        }
        const Micros real = real_micros();
        if (real - last_events_ >= 4000) {
            last_events_ = real;
            SDL_Event e;
            while (SDL_PollEvent(&e)) handle(e, screen, devices);
        }
        present(screen, false);
    }

    void program_ended(const Screen& screen) override { present(screen, true); }

  private:
    using Clock = std::chrono::steady_clock;

    Micros real_micros() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
    }

    void present(const Screen& screen, bool force) {
        const Micros real = real_micros();
        if (!force && real - last_present_ < 16000) return;
        const bool changed = screen.mode() != shown_mode_ || screen.memory() != shown_;
        if (!force && !changed && !window_changed_) return;
        last_present_ = real;
        window_changed_ = false;
        shown_ = screen.memory();
        shown_mode_ = screen.mode();
        const int w = screen.mode() == 1 ? 320 : 640;
        if (!picture_ || picture_->w != w) {
            if (picture_) SDL_FreeSurface(picture_);
            picture_ = SDL_CreateRGBSurfaceWithFormat(0, w, 200, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!picture_) return;
        }
        const RgbImage image = display_image(screen.memory(), screen.mode());
        SDL_LockSurface(picture_);
        for (int y = 0; y < 200; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture_->pixels) +
                                                  y * picture_->pitch);
            for (int x = 0; x < w; ++x)
                row[x] = 0xFF000000u | image.pixels[static_cast<std::size_t>(y * w + x)];
        }
        SDL_UnlockSurface(picture_);
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        // The display keeps the 4:3 shape of a monitor, as large as the window allows.
        int dw = surface->w, dh = surface->w * 3 / 4;
        if (dh > surface->h) {
            dh = surface->h;
            dw = surface->h * 4 / 3;
        }
        SDL_Rect dest{(surface->w - dw) / 2, (surface->h - dh) / 2, dw, dh};
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_BlitScaled(picture_, nullptr, surface, &dest);
        SDL_UpdateWindowSurface(window_);
    }

    void screenshot(const Screen& screen) {
        const auto t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char name[64];
        std::strftime(name, sizeof name, "ondefica-%Y%m%d-%H%M%S.png", &tm);
        write_png(pictures_folder() + "/" + name, display_image(screen.memory(), screen.mode()));
    }

    void toggle_fullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        window_changed_ = true;
    }

    void handle(const SDL_Event& e, const Screen& screen, Devices& devices) {
        switch (e.type) {
            case SDL_QUIT:
                throw HostStopped{};  // closing the window ends the program at once
            case SDL_WINDOWEVENT:
                window_changed_ = true;
                break;
            case SDL_TEXTINPUT: {
                if (skip_text_) {
                    skip_text_ = false;
                    break;
                }
                const Cp860Conversion c = utf8_to_cp860(e.text.text);
                if (c.ok())
                    for (const char ch : c.bytes)
                        if (static_cast<std::uint8_t>(ch) >= 32)
                            devices.key_arrived({static_cast<std::uint8_t>(ch), 0});
                break;
            }
            case SDL_KEYDOWN:
                on_key_down(e.key, screen, devices);
                break;
            default:
                break;
        }
    }

    void on_key_down(const SDL_KeyboardEvent& k, const Screen& screen, Devices& devices) {
        skip_text_ = false;
        const SDL_Keycode sym = k.keysym.sym;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt) {
            if (!k.repeat) toggle_fullscreen();
            skip_text_ = true;
            return;
        }
        if (sym == SDLK_F11) {
            if (!k.repeat) toggle_fullscreen();
            return;
        }
        if (sym == SDLK_F12) {
            if (!k.repeat) screenshot(screen);
            return;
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
            return;
        }
    }

    WindowSettings options_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* picture_ = nullptr;
    std::unique_ptr<Speaker> speaker_;
    Clock::time_point start_;
    Micros last_now_ = 0;
    Micros offset_ = 0;
    Micros last_present_ = -1000000;
    Micros last_events_ = 0;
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
