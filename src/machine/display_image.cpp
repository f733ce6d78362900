#include "machine/display_image.h"

#include <algorithm>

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

DisplayChange display_change(const DisplayMemory& before, const DisplayMemory& now) {
    DisplayChange change;
    for (int y = 0; y < 200; ++y) {
        const std::size_t at = display_row_offset(y);
        if (std::equal(before.begin() + at, before.begin() + at + display_row_bytes,
                       now.begin() + at))
            continue;
        change.first_row = std::min(change.first_row, y);
        change.end_row = y + 1;
        for (std::size_t b = 0; b < display_row_bytes; ++b)
            if (before[at + b] != now[at + b]) change.columns[b] = true;
    }
    return change;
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
