// How fast the heaviest drawing services run: a whole-screen fill and a whole-screen block;
// a line across the screen and lines from about 2^31 pixels off it, which cost the same.
#include <benchmark/benchmark.h>

#include <limits>

#include "machine/screen.h"

namespace ondefica {
namespace {

void WholeScreenTileFill(benchmark::State& state) {
    CountingMeter meter;
    Screen s(meter, ".");
    s.set_screen_mode(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.clear_screen();
        s.flood_fill_tile(160, 100, 0x55);
        benchmark::DoNotOptimize(s.memory().data());
    }
}
BENCHMARK(WholeScreenTileFill)->Arg(1)->Arg(2);

void WholeScreenBlock(benchmark::State& state) {
    CountingMeter meter;
    Screen s(meter, ".");
    s.set_screen_mode(2);
    for (int i = 0; i < 640; i += 3) s.draw_line(i, 0, 639 - i, 199, foreground);
    const Block b = s.capture_block(0, 0, 639, 199);
    const auto how = static_cast<Placement>(state.range(0));
    for (auto _ : state) {
        s.place_block(0, 0, b, how);
        benchmark::DoNotOptimize(s.memory().data());
    }
}
BENCHMARK(WholeScreenBlock)->Arg(0)->Arg(1)->Arg(2);

void UnalignedBlock(benchmark::State& state) {
    CountingMeter meter;
    Screen s(meter, ".");
    s.set_screen_mode(1);
    const Block b = s.capture_block(0, 0, 52, 60);
    for (auto _ : state) {
        s.place_block(45, 108, b, PLACE_XOR);
        benchmark::DoNotOptimize(s.memory().data());
    }
}
BENCHMARK(UnalignedBlock);

void Line(benchmark::State& state) {
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    struct Ends {
        int x1, y1, x2, y2;
    };
    // Across the screen; from 2^31 pixels off to the middle; over 2^32 pixels through it.
    constexpr Ends lines[] = {
        {0, 0, 639, 199}, {lo, lo, 320, 100}, {lo, -1288490089, hi, 1288490288}};
    const Ends& e = lines[state.range(0)];
    CountingMeter meter;
    Screen s(meter, ".");
    s.set_screen_mode(2);
    for (auto _ : state) {
        s.draw_line(e.x1, e.y1, e.x2, e.y2, foreground, 0xAAAA);
        benchmark::DoNotOptimize(s.memory().data());
    }
}
BENCHMARK(Line)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace ondefica

BENCHMARK_MAIN();
