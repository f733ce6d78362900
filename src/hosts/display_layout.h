// How large the emulated display is shown in a window or a browser: the 4:3 shape of a
// monitor, as large as the space allows, with sharp pixels. Shared by the hosts that draw.
#pragma once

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

// The layout for a space of `space_width` x `space_height` device pixels. Whole-number
// factors on both axes are used when their picture stays within 5 % of 4:3 and fills at
// least 90 % of the largest 4:3 area that fits; otherwise the source is enlarged by whole
// numbers to at least the 4:3 size and reduced smoothly to it.
DisplayLayout display_layout(int space_width, int space_height);

}  // namespace ondefica
