#include "machine/display_image.h"

namespace ondefica {

RgbImage display_image(const DisplayMemory& memory, int mode) {
    RgbImage image;
    image.width = mode == 1 ? 320 : 640;
    image.height = 200;
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < 200; ++y) {
        const std::size_t row = display_row_offset(y);
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t colour;
            if (mode == 1) {
                const int bits = (memory[row + x / 4] >> (6 - 2 * (x % 4))) & 3;
                colour = mode1_palette[bits];
            } else {
                const int bit = (memory[row + x / 8] >> (7 - x % 8)) & 1;
                colour = mode2_palette[bit];
            }
            image.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
        }
    }
    return image;
}

}  // namespace ondefica
