#include "machine/display_image.h"

namespace ondefica {

void display_row(const DisplayMemory& memory, int mode, int y, std::uint32_t* out) {
    const std::uint8_t* row = memory.data() + display_row_offset(y);
    if (mode == 1) {
        for (std::size_t b = 0; b < display_row_bytes; ++b)
            for (int p = 0; p < 4; ++p) *out++ = mode1_palette[(row[b] >> (6 - 2 * p)) & 3];
    } else {
        for (std::size_t b = 0; b < display_row_bytes; ++b)
            for (int p = 0; p < 8; ++p) *out++ = mode2_palette[(row[b] >> (7 - p)) & 1];
    }
}

RgbImage display_image(const DisplayMemory& memory, int mode) {
    RgbImage image;
    image.width = mode == 1 ? 320 : 640;
    image.height = 200;
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < 200; ++y)
        display_row(memory, mode, y,
                    image.pixels.data() + static_cast<std::size_t>(y) * image.width);
    return image;
}

}  // namespace ondefica
