// The menu icons' text sources and the icon picture they make up.
//
// Each icon is drawn in a text file, one character a pixel and one line a pixel row:
//   .  black (0)    c  cyan (1)    m  magenta (2)    w  white (3)
// Lines starting with '#' are comments and are not rows. A row shorter than the icon,
// and rows missing at the end, are black. The menu shows an icon inside a frame whose
// inside is 53 pixels wide, so pixels right of the 53rd column must stay black.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/picture.h"
#include "program/tables/icon_layout.h"

namespace ondefica {

// File name of option k's source (1..9) in the icons folder.
std::string icon_file_name(int option);

// An icon read from its source: colours 0..3, row after row; on a fault, the 1-based
// line at fault and why (pixels is then empty).
struct IconSource {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    int error_line = 0;  // 0 when the source was accepted
    std::string reason;
    bool ok() const { return error_line == 0; }
};

// Reads the text of an icon that must fit width x height.
IconSource parse_icon(std::string_view text, int width, int height);

// Mode 1 pixel access in display memory.
void set_mode1_pixel(DisplayMemory& memory, int x, int y, std::uint8_t colour);
std::uint8_t mode1_pixel(const DisplayMemory& memory, int x, int y);

// The icon picture: each icon in its rectangle, everything else black. icons[k] is the
// icon of option k + 1 and must have its rectangle's size.
DisplayMemory compose_icons(const std::array<IconSource, icon_count>& icons);

// Reading a folder of sources: the picture, or the first fault as "FILE:LINE: reason"
// (or "FILE: reason" when the file cannot be read).
struct IconPictureBuild {
    DisplayMemory memory{};
    std::string error;
    bool ok() const { return error.empty(); }
};
IconPictureBuild build_icon_picture(const std::string& folder);

}  // namespace ondefica
