// The window's placement: where it starts (as it was left, the size asked for, or what the
// desktop's free area takes), its frame kept on the display, and its place kept between runs
// in the state folder.
#pragma once

#include <SDL.h>

#include <string>

namespace ondefica {

class WindowPlacement {
  public:
    struct Place {
        // The position of the window's frame (where the window manager puts it) and the
        // size of its inside (0 wide: none).
        SDL_Rect window{0, 0, 0, 0};
        SDL_Rect usable{0, 0, 0, 0};  // the usable area of its display
        bool fullscreen = false;
        bool sized_by_desktop = false;  // neither kept nor asked for
    };

    // The place is kept in `file` between runs (without a call: not kept).
    void keep_in(std::string file) { place_file_ = std::move(file); }

    // Where the window starts: as it was left, when that is still on a display; the size
    // `scale` names (0: none); else the largest picture the desktop's free area takes.
    // `fullscreen`: asked for by the user.
    Place first_place(int scale, bool fullscreen);

    // Once the window manager has framed the window: the frame kept on the display, and a
    // window the desktop sized made to fit with its real frame.
    void keep_inside(SDL_Window* window, const SDL_Rect& usable, bool sized_by_desktop);

    // The window's place as it is now, unless full screen, maximised or minimised.
    void note_windowed_place(SDL_Window* window);

    // Keeps the last windowed place (its frame's position: what the window manager is
    // given at the next start) and whether the window is full screen.
    void save(SDL_Window* window);

    // Whether the window has just left full screen: it is then put back inside the usable
    // area once the window manager has framed it again.
    void left_fullscreen() { refit_ = true; }
    // After a window event: a window back from full screen is made to fit.
    void refit_after_fullscreen(SDL_Window* window);

  private:
    std::string place_file_;         // empty: no state folder
    SDL_Rect windowed_{0, 0, 0, 0};  // the inside's position and size
    int frame_left_ = 0, frame_top_ = 0;
    bool refit_ = false;
};

}  // namespace ondefica
