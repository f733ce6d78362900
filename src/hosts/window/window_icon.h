// The window's own icon (for taskbars, window lists and Alt+Tab): the desktop icon's
// drawing of 48 pixels, made at build time from content/icons/app_icon.txt.
#pragma once

#include <cstdint>

namespace ondefica {

// The icon's side in pixels.
extern const int window_icon_size;
// Its pixels, row after row, as 0xAARRGGBB.
extern const std::uint32_t window_icon_pixels[];

}  // namespace ondefica
