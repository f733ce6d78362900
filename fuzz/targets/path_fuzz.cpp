// Fuzz target: the pen path on a fresh screen. The first bytes pick the mode and the pen's
// start; the rest is the path. Whatever it draws stays in the mode's colours.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "machine/screen.h"

using namespace ondefica;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    CountingMeter meter;
    Screen s(meter, "");
    s.set_screen_mode(1 + data[0] % 2);
    const int x = (data[1] | (data[0] & 0xF0) << 4) - 1000;
    const int y = data[2] - 28;
    s.plot_point(x, y);
    const std::string_view path(reinterpret_cast<const char*>(data + 3), size - 3);
    s.draw_path(path);
    const int colours = s.mode() == 1 ? 4 : 2;
    if (s.path_colour() < 0 || s.path_colour() >= colours) std::abort();
    if (meter.now() <= 0) std::abort();
    for (int py = 0; py < 200; py += 7)
        for (int px = 0; px < s.width(); px += 5)
            if (s.pixel(px, py) < 0 || s.pixel(px, py) >= colours) std::abort();
    return 0;
}
