#include "hosts/window/window_icon.h"

namespace ondefica {

// The pixels are drawn at build time by the icon tool from content/icons/app_icon.txt.
const std::uint32_t window_icon_pixels[window_icon_size * window_icon_size] = {
#include "window_icon_pixels.inc"
};

}  // namespace ondefica
