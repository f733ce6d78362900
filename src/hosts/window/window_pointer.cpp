#include "hosts/window/window_pointer.h"

#include <cmath>

namespace ondefica {

namespace {

// A touch held longer than this is no tap (and does nothing: Esc would end a quiz).
constexpr Uint32 longest_tap_ms = 500;
// Taps this close in time and place are one double tap.
constexpr Uint32 double_tap_ms = 400;
// How far a tap's finger may move, and a double tap's two taps lie apart, in window pixels.
constexpr double tap_reach = 16;

}  // namespace

WindowPointer::WindowPointer(Scaling scaling)
    : scaling_(scaling),
      hand_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)),
      arrow_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)) {}

WindowPointer::~WindowPointer() {
    if (hand_) SDL_FreeCursor(hand_);
    if (arrow_) SDL_FreeCursor(arrow_);
}

std::optional<DisplayPoint> WindowPointer::at(SDL_Window* window, double x, double y,
                                              const Screen& screen) const {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (!surface || width <= 0 || height <= 0) return std::nullopt;
    // The picture is laid in the surface's pixels, which a high-density screen makes more
    // than the window's points.
    const double px = x * surface->w / width, py = y * surface->h / height;
    return display_point_at({surface->w, surface->h},
                            picture_size(surface->w, surface->h, scaling_), px, py, screen.width());
}

bool WindowPointer::press(SDL_Window* window, double x, double y, PointerEvent::Button button,
                          int clicks, const Screen& screen, Devices& devices) {
    const auto p = at(window, x, y, screen);
    if (!p) return false;  // on the bands around the picture
    devices.pointer_arrived({PointerEvent::Kind::press, button, p->x, p->y, clicks});
    return true;
}

bool WindowPointer::handle(const SDL_Event& e, SDL_Window* window, const Screen& screen,
                           Devices& devices) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            inside_ = true;
            mouse_x_ = e.motion.x;
            mouse_y_ = e.motion.y;
            show_shape(window, screen, devices);
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A touch screen's own events are taken below, as taps.
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT)
                return false;
            const auto button = e.button.button == SDL_BUTTON_LEFT
                                    ? PointerEvent::Button::primary
                                    : PointerEvent::Button::secondary;
            if (e.type == SDL_MOUSEBUTTONUP) {
                if (const auto p = at(window, e.button.x, e.button.y, screen))
                    devices.pointer_arrived({PointerEvent::Kind::release, button, p->x, p->y});
                return false;
            }
            const bool taken = press(window, e.button.x, e.button.y, button,
                                     std::max<int>(e.button.clicks, 1), screen, devices);
            show_shape(window, screen, devices);
            return taken;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return false;
            PointerEvent w{PointerEvent::Kind::wheel};
            // Turned away from the user (y above 0, unless the desktop flips it) is up.
            w.notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y;
            devices.pointer_arrived(w);
            return true;
        }
        case SDL_FINGERDOWN: {
            int width = 0, height = 0;
            SDL_GetWindowSize(window, &width, &height);
            finger_ = e.tfinger.fingerId;
            finger_down_ = true;
            finger_at_ = e.tfinger.timestamp;
            finger_x_ = e.tfinger.x * width;
            finger_y_ = e.tfinger.y * height;
            return false;
        }
        case SDL_FINGERUP: {
            if (!finger_down_ || e.tfinger.fingerId != finger_) return false;
            finger_down_ = false;
            int width = 0, height = 0;
            SDL_GetWindowSize(window, &width, &height);
            const double x = e.tfinger.x * width, y = e.tfinger.y * height;
            if (e.tfinger.timestamp - finger_at_ > longest_tap_ms ||
                std::hypot(x - finger_x_, y - finger_y_) > tap_reach)
                return false;  // a long touch or a swipe: no tap
            const bool twice = e.tfinger.timestamp - last_tap_at_ <= double_tap_ms &&
                               std::hypot(x - last_tap_x_, y - last_tap_y_) <= tap_reach;
            last_tap_at_ = twice ? 0 : e.tfinger.timestamp;
            last_tap_x_ = x;
            last_tap_y_ = y;
            const bool taken =
                press(window, x, y, PointerEvent::Button::primary, twice ? 2 : 1, screen, devices);
            if (const auto p = at(window, x, y, screen))
                devices.pointer_arrived(
                    {PointerEvent::Kind::release, PointerEvent::Button::primary, p->x, p->y});
            return taken;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) inside_ = false;
            return false;
        default:
            return false;
    }
}

void WindowPointer::show_shape(SDL_Window* window, const Screen& screen, const Devices& devices) {
    bool hand = false;
    if (inside_)
        if (const auto p = at(window, mouse_x_, mouse_y_, screen))
            hand = devices.pointer_target_at(p->x, p->y);
    if (hand == hand_shown_) return;
    hand_shown_ = hand;
    if (SDL_Cursor* c = hand ? hand_ : arrow_) SDL_SetCursor(c);
}

}  // namespace ondefica
