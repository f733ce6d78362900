// The window's speaker: the machine's sounds as a square wave through the sound card.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "machine/sound.h"

namespace ondefica {

// Sounds arrive in emulated time; the sound card plays them in order, keeping the gaps
// between them, with short ramps at the edges so notes do not click. The device is paused
// while nothing sounds, so that no samples are asked for, and goes again when a sound is
// queued; after a longer silence it is closed, since the sound library's thread keeps
// waking for a paused device, and opened again for the next sound.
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
    // Pauses the device once it has played out all that was queued (`real`: real time now),
    // and closes it after a long silence.
    void pause_when_silent(Micros real);
    // The emulated moment the program should have reached for its next sound to be queued
    // in time for its sample: the moment the stream plays now, plus a buffer and a margin.
    // Nothing before the first sound since the device opened.
    std::optional<Micros> program_time() const;

  private:
    static constexpr Micros close_after = 5000000;
    static constexpr double margin_us = 10000;
    using Clock = std::chrono::steady_clock;

    bool open_device();
    static void callback(void* self, Uint8* stream, int bytes);
    void fill(Sint16* out, int count);

    double amplitude_;
    std::function<void()> before_sound_;
    SDL_AudioDeviceID device_ = 0;     // 0: closed
    bool available_ = false;           // a device opened at the start
    bool playing_ = false;             // not paused (main thread only)
    Micros paused_at_ = 0;             // real time
    std::atomic<bool> silent_{false};  // the last buffer found nothing queued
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
