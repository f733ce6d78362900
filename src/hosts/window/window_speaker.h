// The window's speaker: the machine's sounds as a square wave through the sound card.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "machine/sound.h"

namespace ondefica {

// Sounds arrive in emulated time; the sound card plays them in order, keeping the gaps
// between them, with short ramps at the edges so notes do not click. The device is paused
// while nothing sounds, so that no samples are asked for, and goes again when a sound is
// queued; after a longer silence it is closed, since the sound library's thread keeps
// waking for a paused device, and opened again for the next sound. Pausing, closing and
// opening again are done by a thread of the speaker's own (closing waits for the sound
// library's thread): the window's thread only asks, and never waits for the device.
//
// The stream keeps emulated time from the first sound after the device opens: every
// sample it plays, silent or not, paused or not, is 1/44100 s of it, so a sound lands on
// the sample of its moment. The sound card's clock is the one the listener hears; the
// host lets the program run as fast as it (`program_time`), so that sounds come in time.
class Speaker final : public SoundSink {
  public:
    // `volume` from 0 to 100; 50 is a tenth of the full swing each way. `before_sound` runs
    // before each sound is queued (the host lets real time catch up with emulated time, so
    // that a sound is not heard before its moment).
    Speaker(int volume, std::function<void()> before_sound);
    ~Speaker() override;
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;
    // Opens the sound card (the audio subsystem already started); false when none opens.
    bool open();
    void sound(const Sound& s) override;
    // Asks for the device to be paused once it has played out all that was queued (it is
    // closed after a long silence).
    void pause_when_silent();
    // Whether the device is open: the audio subsystem must then not be shut down before the
    // process ends, for that waits for the sound library's thread (it is paused, silent).
    bool device_open() const { return device_.load() != 0; }
    // The emulated moment the program should have reached for its next sound to be queued
    // in time for its sample: the moment the stream plays now, plus a buffer and a margin.
    // Nothing before the first sound since the device opened.
    std::optional<Micros> program_time() const;

  private:
    static constexpr auto close_after = std::chrono::seconds(5);
    static constexpr double margin_us = 10000;
    using Clock = std::chrono::steady_clock;
    enum class Wanted { paused, playing, ended };

    // Opens the sound card, paused, into `device_`; false when none opens.
    bool open_device();
    void control();  // the speaker's thread
    static void callback(void* self, Uint8* stream, int bytes);
    void fill(Sint16* out, int count);

    double amplitude_;
    std::function<void()> before_sound_;
    bool available_ = false;           // a device opened at the start
    bool asked_to_play_ = false;       // the window's thread's last request (its own)
    std::atomic<bool> silent_{false};  // the last buffer found nothing queued
    // What the window's thread asks of the device; the device is opened, paused and closed
    // only by the speaker's thread once that runs.
    std::mutex control_mutex_;
    std::condition_variable wanted_changed_;
    Wanted wanted_ = Wanted::paused;
    std::atomic<SDL_AudioDeviceID> device_{0};  // 0: closed
    bool device_playing_ = false;               // the speaker's thread's own
    std::thread thread_;
    SDL_AudioSpec have_{};
    std::atomic<bool> paused_since_fill_{false};
    mutable std::mutex mutex_;
    // Under the mutex: the sounds to play, and the stream's emulated time.
    std::deque<Sound> queue_;
    bool anchored_ = false;        // the stream's time is set (by the first sound)
    double cursor_us_ = 0;         // emulated time of the next sample
    double fill_cursor_us_ = 0;    // emulated time of the last buffer's first sample
    Clock::time_point last_fill_;  // when the last buffer was asked for
    bool filled_ = false;          // a buffer has been asked for since the device opened
    double fill_period_us_ = 0;    // real time between two buffers, as measured
    double phase_ = 0;
};

}  // namespace ondefica
