#include "hosts/display_layout.h"

#include <algorithm>
#include <cmath>

namespace ondefica {

namespace {

constexpr double monitor_shape = 4.0 / 3.0;
constexpr double shape_tolerance = 0.05;
constexpr double least_filled = 0.90;

}  // namespace

DisplayLayout display_layout(int space_width, int space_height) {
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
            if (std::abs(shape / monitor_shape - 1.0) > shape_tolerance) continue;
            const long area = static_cast<long>(pw) * ph;
            if (area > best_area) {
                best_area = area;
                best = DisplayLayout{pw, ph, sx, sy, false};
            }
        }
    }
    const long target_area = static_cast<long>(target_w) * target_h;
    if (best_area > 0 && best_area >= least_filled * static_cast<double>(target_area)) return best;

    DisplayLayout smooth;
    smooth.width = target_w;
    smooth.height = target_h;
    smooth.enlarge_x = std::max(1, (target_w + layout_source_width - 1) / layout_source_width);
    smooth.enlarge_y = std::max(1, (target_h + layout_source_height - 1) / layout_source_height);
    smooth.smooth = true;
    return smooth;
}

}  // namespace ondefica
