// The window's presentation: emulated time paced against real time, frames kept to the
// display's refresh, and only the bands of rows and columns that changed scaled again and
// sent to the display.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/scaling/scaling.h"
#include "machine/emulated_time.h"
#include "machine/screen.h"

namespace ondefica {

// Emulated time against real time. The program runs ahead while nothing shows; a key taken
// early makes the emulated moment reached real at once, and the time so gained is kept as a
// debt, given back while the program waits untimed.
class Pacing {
  public:
    // The longest emulated time runs ahead of real time with nothing to show.
    static constexpr Micros longest_lead = 1000000;

    // Emulated time has reached `now`: the real moment it is due. `run_ahead`: the step took
    // no real time; `give_back`: the debt may be paid back by this step (its emulated time
    // then runs at half speed).
    Micros reached(Micros now, bool run_ahead, bool give_back) {
        const Micros step = now - last_now_;
        last_now_ = now;
        if (run_ahead) offset_ += step;
        if (debt_ > 0 && give_back) {
            const Micros back = std::min(debt_, step);
            offset_ -= back;
            debt_ -= back;
        }
        return now - offset_;
    }
    // Real time is at `real`, past the moment `due`: far behind, there is no race to catch up.
    void behind(Micros due, Micros real) {
        if (due < real - 250000) offset_ -= real - due;
    }
    // A key was taken at real time `real`, before the moment `due` it waited for.
    void key_taken(Micros due, Micros real) {
        if (due > real) {
            offset_ += due - real;
            debt_ += due - real;
        }
    }
    // At real time `real` the emulated moment `wanted` should have been reached (the sound
    // card's clock runs faster than real time): emulated time runs on to it. Never back,
    // and never far: a larger gap is no clock's drift.
    void run_on_to(Micros wanted, Micros real) {
        const Micros offset = wanted - real;
        if (offset > offset_ && offset - offset_ < 250000) offset_ = offset;
    }
    // The emulated moment last reached, and when it is real.
    Micros last_now() const { return last_now_; }
    Micros last_due() const { return last_now_ - offset_; }

  private:
    Micros last_now_ = 0;
    Micros offset_ = 0;  // emulated time minus real time
    Micros debt_ = 0;    // emulated time gained by keys taken ahead of real time
};

// The picture on the window's own surface, scaled in software.
class Presentation {
  public:
    explicit Presentation(Scaling scaling) : scaling_(scaling) {}

    // The display's refresh period.
    void set_refresh(Micros period) { refresh_ = period; }
    Micros refresh() const { return refresh_; }

    // Whether the display has changed since a frame last looked at it.
    bool changed(const Screen& screen) const { return screen.changes() != seen_changes_; }
    // A change is shown at the next refresh, and at once when the program has gone back to
    // waiting for a key (`idle`): a drawing's end is not held back a refresh.
    bool frame_due(Micros due, bool idle, bool changed) const {
        return changed && (due >= next_frame_ || (idle && due >= last_present_ + refresh_ / 4));
    }
    // Whether real time `real` has reached the next frame's refresh.
    bool refresh_reached(Micros real) const { return real >= next_frame_; }

    // The window was moved, resized, uncovered: all of it is drawn at the next frame.
    void window_changed() { window_changed_ = true; }
    bool window_has_changed() const { return window_changed_; }

    // A notice for the user (UTF-8), drawn by the window over the picture's foot in the
    // display's own font until it is cleared: never into the display's memory, and seen in
    // full screen too.
    void set_notice(const std::string& text);
    void clear_notice();
    bool has_notice() const { return !notice_.empty(); }

    // Shows what changed on the display since the last frame (`force`: all of it) at real
    // time `real`: the rows drawn (first, end), or nothing when none was.
    std::optional<std::pair<int, int>> present(SDL_Window* window, const Screen& screen, bool force,
                                               Micros real);

  private:
    // The rows that changed, [first_row, end_row), and the spans of source pixels that
    // changed in them.
    struct Band {
        int first_row = 0, end_row = 0;
        std::vector<std::pair<int, int>> spans;
    };
    // The picture on the surface: its source and scaled sizes and its top left corner.
    struct Frame {
        PictureSize source, picture;
        int left = 0, top = 0;
    };
    // The band scaled onto the surface.
    void scale_band(SDL_Surface* surface, const Frame& frame, const Band& band);
    // The part of the surface the band reaches sent to the display, and the notice's box.
    void send_band(SDL_Window* window, SDL_Surface* surface, const Frame& frame, const Band& band,
                   const std::optional<SDL_Rect>& notice) const;
    // Draws the notice over the picture at `picture` on the surface; where it went.
    SDL_Rect draw_notice(SDL_Surface* surface, const SDL_Rect& picture) const;

    Scaling scaling_;
    std::string notice_;  // code page 860 bytes; empty: none
    PictureScaler scaler_;
    std::vector<std::uint32_t> pixels_;  // the display, one pixel a display pixel
    std::vector<std::uint32_t> scaled_;  // for a window surface of another layout
    Micros refresh_ = 16667;
    Micros last_present_ = -1000000;
    Micros next_frame_ = 0;                           // when the next frame is due
    std::uint64_t seen_changes_ = ~std::uint64_t{0};  // the display's change count last looked at
    DisplayMemory shown_{};
    int shown_mode_ = 0;
    bool window_changed_ = true;
};

}  // namespace ondefica
