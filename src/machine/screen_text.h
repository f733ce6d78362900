// Reading the text rows back from the screen's pixels, for dumps and tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/screen.h"

namespace ondefica {

// The 25 text rows in UTF-8: a cell that is exactly a glyph of the font in the foreground
// on the background gives its character, a blank cell a space, any other cell "·".
std::vector<std::string> screen_text(const Screen& screen);

// The code page 860 byte of one cell (row, column from 1), or nothing.
std::optional<std::uint8_t> cell_character(const Screen& screen, int row, int column);

// The code page 860 bytes of `count` cells from (row, column); "?" for a cell that is no
// character of the font.
std::string cell_text(const Screen& screen, int row, int column, int count);

}  // namespace ondefica
