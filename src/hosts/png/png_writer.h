// PNG files of display images, for screen dumps, screenshots and the tools' previews.
#pragma once

#include <optional>
#include <string>

#include "machine/display_image.h"

namespace ondefica {

// Writes a compressed PNG file; false when it cannot be written.
bool write_png(const std::string& path, const RgbImage& image);

// Reads a PNG file back as 0xRRGGBB pixels; nothing when it is no readable PNG.
std::optional<RgbImage> read_png(const std::string& path);

}  // namespace ondefica
