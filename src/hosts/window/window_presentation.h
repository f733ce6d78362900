// The window's presentation: only the bands of rows and columns that changed scaled again
// and sent to the display (emulated time is paced by the screen hosts' rule, hosts/pacing).
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/pacing/pacing.h"
#include "hosts/scaling/scaling.h"
#include "machine/emulated_time.h"
#include "machine/screen.h"

namespace ondefica {

// The picture on the window's own surface, scaled in software.
class Presentation {
  public:
    explicit Presentation(Scaling scaling) : scaling_(scaling) {}

    // Whether the display has changed since a frame last looked at it.
    bool changed(const Screen& screen) const { return screen.changes() != seen_changes_; }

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
    // time `real`, told to `pacing`: the rows drawn (first, end), or nothing when none was.
    std::optional<std::pair<int, int>> present(SDL_Window* window, const Screen& screen, bool force,
                                               Micros real, Pacing& pacing);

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
    std::vector<std::uint32_t> pixels_;               // the display, one pixel a display pixel
    std::vector<std::uint32_t> scaled_;               // for a window surface of another layout
    std::uint64_t seen_changes_ = ~std::uint64_t{0};  // the display's change count last looked at
    DisplayMemory shown_{};
    int shown_mode_ = 0;
    bool window_changed_ = true;
};

}  // namespace ondefica
