// The window's placement: its first place and size, its frame kept on the display, and
// its place kept between runs.
#include "hosts/window/window_placement.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "hosts/scaling/scaling.h"
#include "hosts/window/desktop_folders.h"
#include "machine/message.h"

namespace ondefica {

namespace {

// A guess at the window manager's frame before the window exists: a title bar.
constexpr int frame_guess_top = 32;

SDL_Rect usable_area(int display) {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0)
        SDL_GetDisplayBounds(display, &r);
    if (r.w <= 0 || r.h <= 0) r = {0, 0, 1024, 768};
    return r;
}

bool inside(const SDL_Rect& r, const SDL_Rect& area) {
    return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w &&
           r.y + r.h <= area.y + area.h;
}

}  // namespace

WindowPlacement::Place WindowPlacement::first_place(int scale, bool fullscreen) {
    Place p;
    const auto kept = place_file_.empty() ? std::nullopt : read_window_place(place_file_);
    int display = 0;
    if (kept) {
        // The place kept is the frame's: the window manager puts the frame there.
        const int count = SDL_GetNumVideoDisplays();
        for (int d = 0; d < count; ++d) {
            const SDL_Rect area = usable_area(d);
            const SDL_Rect framed{kept->x, kept->y, kept->width, kept->height + frame_guess_top};
            if (inside(framed, area)) {
                display = d;
                p.window = {kept->x, kept->y, kept->width, kept->height};
                break;
            }
        }
    }
    p.usable = usable_area(display);
    const bool kept_fits = p.window.w > 0;
    if (scale > 0) {
        const PictureSize size = window_size_for_scale(scale);
        p.window.w = size.width;
        p.window.h = size.height;
    } else if (!kept_fits) {
        const PictureSize size =
            first_window_size(p.usable.w, std::max(1, p.usable.h - frame_guess_top));
        p.window.w = size.width;
        p.window.h = size.height;
        p.sized_by_desktop = true;
    }
    const SDL_Rect framed{p.window.x, p.window.y, p.window.w, p.window.h + frame_guess_top};
    if (!kept_fits || !inside(framed, p.usable)) {
        p.window.x = p.usable.x + std::max(0, (p.usable.w - p.window.w) / 2);
        p.window.y = p.usable.y + std::max(0, (p.usable.h - frame_guess_top - p.window.h) / 2);
    }
    p.fullscreen = fullscreen || (kept && kept->fullscreen && scale == 0);
    windowed_ = {p.window.x, p.window.y + frame_guess_top, p.window.w, p.window.h};
    frame_top_ = frame_guess_top;
    return p;
}

void WindowPlacement::keep_inside(SDL_Window* window, const SDL_Rect& usable,
                                  bool sized_by_desktop) {
    // The window manager tells of its frame a moment after the window shows.
    int top = 0, left = 0, bottom = 0, right = 0;
    for (int tries = 0; tries < 30; ++tries) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) break;
        if (top || left || bottom || right) break;
        SDL_Delay(5);
    }
    // The frame as told (none without a window manager) is what the place kept counts.
    frame_left_ = left;
    frame_top_ = top;
    if (!(top || left || bottom || right)) top = frame_guess_top;  // not told: the guess
    int x, y, w, h;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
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
    SDL_GetWindowSize(window, &now_w, &now_h);
    if (now_w != w || now_h != h) SDL_SetWindowSize(window, w, h);
    SDL_SetWindowPosition(window, x, y);
    windowed_ = {x, y, w, h};
}

void WindowPlacement::refit_after_fullscreen(SDL_Window* window) {
    if (!refit_ || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    refit_ = false;
    // The window manager puts the window back where the display library asked, in a few
    // steps, and tells of its frame again: the window is made to fit once it has stood
    // still a moment with its frame (at most half a second).
    SDL_Rect last{0, 0, 0, 0};
    for (int still = 0, tries = 0; still < 3 && tries < 25; ++tries) {
        SDL_PumpEvents();
        SDL_Rect now{0, 0, 0, 0};
        SDL_GetWindowPosition(window, &now.x, &now.y);
        SDL_GetWindowSize(window, &now.w, &now.h);
        int top = 0, left = 0, bottom = 0, right = 0;
        const bool framed = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
                            (top || left || bottom || right);
        still = framed && SDL_RectEquals(&now, &last) ? still + 1 : 0;
        last = now;
        SDL_Delay(20);
    }
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    keep_inside(window, usable_area(display), false);
}

void WindowPlacement::note_windowed_place(SDL_Window* window) {
    if (SDL_GetWindowFlags(window) &
        (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
        (top || left || bottom || right)) {
        frame_left_ = left;
        frame_top_ = top;
    }
}

void WindowPlacement::save(SDL_Window* window) {
    if (!window || place_file_.empty()) return;
    note_windowed_place(window);
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Kept once, at the end of the run: a folder that cannot take it is said then.
    if (!write_window_place(place_file_, {windowed_.x - frame_left_, windowed_.y - frame_top_,
                                          windowed_.w, windowed_.h, full}))
        tell(Message(N_("the window's size and place cannot be kept in %s"), place_file_));
}

}  // namespace ondefica
