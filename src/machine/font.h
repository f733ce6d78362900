// The display font: 256 glyphs of 8x8 pixels for code page 860.
#pragma once

#include <array>
#include <cstdint>

namespace ondefica {

// Glyph rows top to bottom; in each row the high bit is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

// Glyph of every code page 860 byte; 24 and 25 are the up and down arrows.
extern const std::array<Glyph, 256> font_cp860;

}  // namespace ondefica
