// How large the emulated display is shown in a window or a browser: the 4:3 shape of a
// monitor, as large as the space allows, with sharp pixels. Shared by the hosts that draw.
#pragma once

#include <algorithm>
#include <cmath>

namespace ondefica {

// The display as a host draws it: 640 x 200 source pixels (a mode-1 pixel is two of them
// across), whatever the mode.
inline constexpr int layout_source_width = 640;
inline constexpr int layout_source_height = 200;

struct DisplayLayout {
    int width = 0;  // the shown picture, in device pixels
    int height = 0;
    // Whole-number enlargement of the source (nearest neighbour) before it is shown.
    int enlarge_x = 1;
    int enlarge_y = 1;
    // The enlarged picture is reduced smoothly to width x height; false: it is shown as
    // enlarged, every source pixel a whole number of device pixels on both axes.
    bool smooth = false;
};

// The monitor's shape, how far whole-number factors may stray from it, and how much of the
// space they must fill.
inline constexpr double monitor_shape = 4.0 / 3.0;
inline constexpr double layout_shape_tolerance = 0.05;
inline constexpr double layout_least_filled = 0.90;

// The layout for a space of `space_width` x `space_height` device pixels. Whole-number
// factors on both axes are used when their picture stays within 5 % of 4:3 and fills at
// least 90 % of the largest 4:3 area that fits; otherwise the source is enlarged by whole
// numbers to at least the 4:3 size and reduced smoothly to it.
inline DisplayLayout display_layout(int space_width, int space_height) {
    const int w = std::max(space_width, 1);
    const int h = std::max(space_height, 1);
    // The largest 4:3 picture that fits.
    int target_w = w;
    int target_h = static_cast<int>(std::lround(w / monitor_shape));
    if (target_h > h) {
        target_h = h;
        target_w = static_cast<int>(std::lround(h * monitor_shape));
    }
    target_w = std::max(target_w, 1);
    target_h = std::max(target_h, 1);

    DisplayLayout best;
    long best_area = 0;
    for (int sy = 1; sy * layout_source_height <= h; ++sy) {
        for (int sx = 1; sx * layout_source_width <= w; ++sx) {
            const int pw = sx * layout_source_width;
            const int ph = sy * layout_source_height;
            const double shape = static_cast<double>(pw) / ph;
            if (std::abs(shape / monitor_shape - 1.0) > layout_shape_tolerance) continue;
            const long area = static_cast<long>(pw) * ph;
            if (area > best_area) {
                best_area = area;
                best = DisplayLayout{pw, ph, sx, sy, false};
            }
        }
    }
    const long target_area = static_cast<long>(target_w) * target_h;
    if (best_area > 0 && best_area >= layout_least_filled * static_cast<double>(target_area))
        return best;

    DisplayLayout smooth;
    smooth.width = target_w;
    smooth.height = target_h;
    smooth.enlarge_x = std::max(1, (target_w + layout_source_width - 1) / layout_source_width);
    smooth.enlarge_y = std::max(1, (target_h + layout_source_height - 1) / layout_source_height);
    smooth.smooth = true;
    return smooth;
}

}  // namespace ondefica
