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

void display_rows(const DisplayMemory& memory, int mode, int first_row, int end_row,
                  std::vector<std::uint32_t>& out) {
    const std::size_t width = mode == 1 ? 320 : 640;
    out.resize(width * 200);
    for (int y = first_row; y < end_row; ++y)
        display_row(memory, mode, y, out.data() + static_cast<std::size_t>(y) * width);
}

RgbImage display_image(const DisplayMemory& memory, int mode) {
    RgbImage image{mode == 1 ? 320 : 640, 200, {}};
    display_rows(memory, mode, 0, 200, image.pixels);
    return image;
}

}  // namespace ondefica
