// The window's own icon (for taskbars, window lists and Alt+Tab): the desktop icon's
// drawing of 48 pixels, made at build time from content/icons/app_icon.txt.
#pragma once

#include <cstdint>

namespace ondefica {

// The icon's side in pixels (the drawing the build makes it from).
inline constexpr int window_icon_size = 48;
// Its pixels, row after row, as 0xAARRGGBB.
extern const std::uint32_t window_icon_pixels[window_icon_size * window_icon_size];

}  // namespace ondefica
