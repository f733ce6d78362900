#include "hosts/display_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ondefica {
namespace {

struct LayoutCase {
    int space_w, space_h;
    DisplayLayout expected;
};

TEST(DisplayLayout, WholeFactorsWhenTheyKeepTheShapeElseSmoothReduction) {
    const LayoutCase cases[] = {
        // 2 x 5 is 1280 x 1000 (1.28, 4 % under 4:3) and fills the space.
        {1280, 1000, {1280, 1000, 2, 5, false}},
        {1300, 1010, {1280, 1000, 2, 5, false}},
        // 3 x 7 is 1920 x 1400 (1.371): 97 % of the 1920 x 1440 that fits.
        {1920, 1440, {1920, 1400, 3, 7, false}},
        {1950, 1450, {1920, 1400, 3, 7, false}},
        // A full-HD window: 1280 x 1000 would leave too much unused; 3 x 6 then smooth.
        {1920, 1080, {1440, 1080, 3, 6, true}},
        {800, 600, {800, 600, 2, 3, true}},
        // Taller than wide: the width decides.
        {640, 2000, {640, 480, 1, 3, true}},
        {100, 50, {67, 50, 1, 1, true}},
        {0, 0, {1, 1, 1, 1, true}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.space_w) + "x" + std::to_string(c.space_h));
        const DisplayLayout got = display_layout(c.space_w, c.space_h);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.enlarge_x, c.expected.enlarge_x);
        EXPECT_EQ(got.enlarge_y, c.expected.enlarge_y);
        EXPECT_EQ(got.smooth, c.expected.smooth);
    }
}

TEST(DisplayLayout, AlwaysFitsKeepsTheShapeAndSmoothOnlyReduces) {
    for (int w = 200; w <= 4000; w += 37) {
        for (int h = 150; h <= 3000; h += 41) {
            const DisplayLayout l = display_layout(w, h);
            ASSERT_LE(l.width, w);
            ASSERT_LE(l.height, h);
            ASSERT_NEAR(static_cast<double>(l.width) / l.height, 4.0 / 3.0, 4.0 / 3.0 * 0.05);
            if (l.smooth) {
                // The enlarged source is at least as large as the picture on both axes.
                ASSERT_GE(l.enlarge_x * layout_source_width, l.width);
                ASSERT_GE(l.enlarge_y * layout_source_height, l.height);
            } else {
                ASSERT_EQ(l.width, l.enlarge_x * layout_source_width);
                ASSERT_EQ(l.height, l.enlarge_y * layout_source_height);
            }
        }
    }
}

}  // namespace
}  // namespace ondefica
