// What the fuzz targets found, kept as cases: inputs that once overflowed an int.
#include <gtest/gtest.h>

#include <string>

#include "machine/devices.h"
#include "machine/screen.h"

namespace ondefica {
namespace {

// Each dot adds half of what the one before added: a quarter note at tempo 120 lasts
// 0.5 s, with one dot 0.75 s, and with very many dots it comes up to 1 s.
TEST(FuzzFindings, DottedNotesOfAnyNumberOfDots) {
    const struct {
        int dots;
        Micros low, high;
    } cases[] = {{0, 500000, 500000},
                 {1, 750000, 750000},
                 {2, 875000, 875000},
                 {40, 999990, 1000000},
                 {300, 999990, 1000000}};
    for (const auto& c : cases) {
        MusicSettings settings;
        const auto score = parse_music("T120L4A" + std::string(c.dots, '.'), settings);
        ASSERT_TRUE(score) << c.dots;
        ASSERT_EQ(score->notes.size(), 1u);
        EXPECT_GE(score->notes[0].length, c.low) << c.dots << " dots";
        EXPECT_LE(score->notes[0].length, c.high) << c.dots << " dots";
    }
}

// A path that sends the pen billions of pixels away, without drawing: nothing lands on
// the screen, and the pen still draws where it is put afterwards.
TEST(FuzzFindings, APenSentFarOffTheScreen) {
    CountingMeter meter;
    Screen s(meter, "");
    s.set_screen_mode(2);
    s.plot_point(0, 0);
    s.erase_point(0, 0);
    std::string far;
    for (int k = 0; k < 22000; ++k) far += "BR99999;BD99999;";
    EXPECT_TRUE(s.draw_path(far));
    const DisplayMemory blank{};
    EXPECT_TRUE(s.memory() == blank);
    s.plot_point(10, 10);
    EXPECT_TRUE(s.draw_path("R5"));
    for (int x = 10; x <= 15; ++x) EXPECT_EQ(s.pixel(x, 10), 1) << x;
    EXPECT_EQ(s.pixel(16, 10), 0);
}

}  // namespace
}  // namespace ondefica
