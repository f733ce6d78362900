// The window's speaker: a square wave through the sound card, paused while silent.
#include "hosts/window/window_speaker.h"

#include <algorithm>
#include <cmath>

namespace ondefica {

namespace {

constexpr int sample_rate = 44100;

}  // namespace

Speaker::Speaker(int volume, std::function<void()> before_sound)
    : amplitude_(std::clamp(volume, 0, 100) * 100.0), before_sound_(std::move(before_sound)) {}

bool Speaker::open() {
    available_ = open_device();
    if (available_) thread_ = std::thread([this] { control(); });
    return available_;
}

Speaker::~Speaker() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(control_mutex_);
        wanted_ = Wanted::ended;
    }
    wanted_changed_.notify_one();
    thread_.join();
}

void Speaker::sound(const Sound& s) {
    if (!available_) return;
    if (before_sound_) before_sound_();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(s);
        silent_.store(false, std::memory_order_relaxed);
    }
    if (!asked_to_play_) {
        {
            std::lock_guard<std::mutex> lock(control_mutex_);
            wanted_ = Wanted::playing;
        }
        wanted_changed_.notify_one();
        asked_to_play_ = true;
    }
}

void Speaker::pause_when_silent() {
    if (!asked_to_play_ || !silent_.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard<std::mutex> lock(control_mutex_);
        wanted_ = Wanted::paused;
    }
    wanted_changed_.notify_one();
    asked_to_play_ = false;
}

void Speaker::control() {
    std::unique_lock<std::mutex> lock(control_mutex_);
    Clock::time_point paused_at = Clock::now();
    // The device calls of this thread are made with the lock let go, so that the window's
    // thread is never kept waiting for one.
    const auto unlocked = [&](auto call) {
        lock.unlock();
        call();
        lock.lock();
    };
    for (;;) {
        const Wanted wanted = wanted_;
        const SDL_AudioDeviceID device = device_.load();
        if (wanted == Wanted::ended) {
            // Paused, not closed: the callback is not called again, and the process does
            // not wait for the sound library's thread on its way out.
            if (device_playing_) SDL_PauseAudioDevice(device, 1);
            device_playing_ = false;
            return;
        }
        if (wanted == Wanted::playing && device == 0) {
            bool opened = false;
            unlocked([&] { opened = open_device(); });
            if (!opened) {
                // The sound card has gone: what was queued is not heard, and not kept.
                {
                    std::lock_guard<std::mutex> queue_lock(mutex_);
                    queue_.clear();
                }
                silent_.store(true, std::memory_order_relaxed);
                wanted_changed_.wait(lock, [&] { return wanted_ != wanted; });
            }
        } else if (wanted == Wanted::playing && !device_playing_) {
            unlocked([&] { SDL_PauseAudioDevice(device, 0); });
            device_playing_ = true;
        } else if (wanted == Wanted::paused && device_playing_) {
            paused_since_fill_.store(true);
            unlocked([&] { SDL_PauseAudioDevice(device, 1); });
            device_playing_ = false;
            paused_at = Clock::now();
        } else if (wanted == Wanted::paused && device != 0) {
            if (!wanted_changed_.wait_until(lock, paused_at + close_after,
                                            [&] { return wanted_ != Wanted::paused; })) {
                device_.store(0);
                unlocked([&] { SDL_CloseAudioDevice(device); });
            }
        } else {
            wanted_changed_.wait(lock, [&] { return wanted_ != wanted; });
        }
    }
}

std::optional<Micros> Speaker::program_time() const {
    if (device_.load() == 0) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!anchored_ || !filled_) return std::nullopt;
    // Between two buffers (and while paused) the stream moves on at the card's own pace.
    const double buffer_us = have_.samples * 1e6 / have_.freq;
    const double since_us =
        std::chrono::duration<double, std::micro>(Clock::now() - last_fill_).count();
    const double playing_us = fill_cursor_us_ + since_us * buffer_us / fill_period_us_;
    return static_cast<Micros>(playing_us + buffer_us + margin_us);
}

bool Speaker::open_device() {
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Speaker::callback;
    want.userdata = this;
    // Opened paused: it plays once a sound comes. Nothing reads the device's format while
    // no device is open.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    // A new stream: its time is set again by its first sound.
    anchored_ = false;
    filled_ = false;
    fill_period_us_ = have_.samples * 1e6 / have_.freq;
    paused_since_fill_.store(false);
    device_.store(device);
    return device != 0;
}

void Speaker::callback(void* self, Uint8* stream, int bytes) {
    static_cast<Speaker*>(self)->fill(reinterpret_cast<Sint16*>(stream),
                                      bytes / static_cast<int>(sizeof(Sint16)));
}

void Speaker::fill(Sint16* out, int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::time_point now = Clock::now();
    const double us_per_sample = 1e6 / have_.freq;
    const double buffer_us = count * us_per_sample;
    if (filled_) {
        const double since_us = std::chrono::duration<double, std::micro>(now - last_fill_).count();
        if (paused_since_fill_.exchange(false)) {
            // While paused, the sound library played silence a buffer at a time without
            // asking: the stream's time went on through those buffers.
            const double silent = std::round(since_us / fill_period_us_) - 1;
            if (silent > 0) cursor_us_ += silent * buffer_us;
        } else if (since_us > 0.5 * buffer_us && since_us < 1.5 * buffer_us) {
            fill_period_us_ += (since_us - fill_period_us_) / 32;
        }
    }
    last_fill_ = now;
    filled_ = true;
    fill_cursor_us_ = cursor_us_;
    // A buffer begun with nothing queued is all silence: what sounded is played out.
    if (queue_.empty()) silent_.store(true, std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        double value = 0;
        while (!queue_.empty()) {
            const Sound& s = queue_.front();
            if (!anchored_) {
                // The stream's time starts at the first sound's moment.
                cursor_us_ = static_cast<double>(s.start);
                fill_cursor_us_ = cursor_us_ - i * us_per_sample;
                anchored_ = true;
            }
            // A sound that comes after its moment has passed is cut, not moved: the ones
            // after it keep their moments.
            if (cursor_us_ >= static_cast<double>(s.start + s.length)) {
                queue_.pop_front();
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
            break;
        }
        cursor_us_ += us_per_sample;
        out[i] = static_cast<Sint16>(value * amplitude_);
    }
}

}  // namespace ondefica
