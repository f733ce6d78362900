// The window's pointing devices: the mouse's buttons and wheel and a touch screen's taps,
// reported to the machine at the display pixel under them, and the pointer's shape (a hand
// over a choice, an arrow elsewhere).
#pragma once

#include <SDL.h>

#include "hosts/scaling/scaling.h"
#include "machine/devices.h"
#include "machine/screen.h"

namespace ondefica {

class WindowPointer {
  public:
    explicit WindowPointer(Scaling scaling);
    ~WindowPointer();
    WindowPointer(const WindowPointer&) = delete;
    WindowPointer& operator=(const WindowPointer&) = delete;

    // Takes a mouse, wheel or touch event; true when it gave the machine a press or a
    // notch (which wakes the host as a key does).
    bool handle(const SDL_Event& e, SDL_Window* window, const Screen& screen, Devices& devices);
    // The pointer's shape for what lies under it now (the screen may have changed).
    void show_shape(SDL_Window* window, const Screen& screen, const Devices& devices);

  private:
    // The display pixel under a point of the window (window coordinates), if any.
    std::optional<DisplayPoint> at(SDL_Window* window, double x, double y,
                                   const Screen& screen) const;
    bool press(SDL_Window* window, double x, double y, PointerEvent::Button button, int clicks,
               const Screen& screen, Devices& devices);

    Scaling scaling_;
    SDL_Cursor* hand_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
    bool hand_shown_ = false;
    bool inside_ = false;  // the mouse is over the window, at (mouse_x_, mouse_y_)
    int mouse_x_ = 0, mouse_y_ = 0;
    // A finger on the glass: where and when it came down; the last tap, for a double tap.
    SDL_FingerID finger_ = 0;
    bool finger_down_ = false;
    Uint32 finger_at_ = 0;
    double finger_x_ = 0, finger_y_ = 0;
    Uint32 last_tap_at_ = 0;
    double last_tap_x_ = -1000, last_tap_y_ = -1000;
};

}  // namespace ondefica
