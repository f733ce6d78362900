/*
 * Checks the rule that sizes the picture and the scaler that draws it, from tables of areas with
 * the sizes expected and from generated pixels. The scaler tests configure a scaler for one pair
 * of sizes, scale a patterned picture and compare the result with a reference: the source pixel
 * itself at whole factors, or a fresh scaler's whole picture after a partial update. The pointer
 * test joins the two halves, since it takes a size from the rule, asks the scaler where each
 * display pixel lands and expects the inverse to lead back to it.
 */
#include "hosts/scaling/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ondefica {
namespace {

// The nine-tenths limit decides each case. In 1300x1100 the filling picture is 1300x975, and 1280
// is more than 1170, so whole factors stay. In 1686x1080 it is 1440 wide and 1280 falls just short
// of 1296, so the page fills the area, where the sharp rule alone would keep 1280x1000.
TEST(ScalingRule, APageTakesTheFillingPictureWhereWholeFactorsLeaveMuchRoom) {
    struct Case {
        int width, height;
        PictureSize picture;
    } cases[] = {
        {1300, 1100, {1280, 1000}},  // whole factors nearly fill it
        {1920, 1400, {1920, 1400}},
        {1790, 1342, {1789, 1342}},  // a tablet at 2x: 1280 x 1000 would leave a third
        {1170, 877, {1169, 877}},    // a phone at 3x: below the smallest even picture anyway
        {1686, 1080, {1440, 1080}},
        {0, 100, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page_picture_size(c.width, c.height), c.picture) << c.width << "x" << c.height;
}

// The side derived from the 4:3 shape is rounded to the nearest pixel: 740 rows give 986.67, so
// 987 columns, and 1279 columns give 959.25, so 959 rows. Integer scaling puts height before
// shape: 1024x768 has room for three screen rows per display row, hence 640x600 although that is
// 20 % narrow. An area with no width gives an empty picture, not an error.
TEST(ScalingRule, PictureSizeInAnArea) {
    struct Case {
        int width, height;
        Scaling scaling;
        PictureSize picture;
    } cases[] = {
        // whole factors within 5 % of 4:3 win wherever they fit
        {1280, 1000, Scaling::sharp, {1280, 1000}},
        {1440, 1080, Scaling::sharp, {1280, 1000}},
        {1920, 1080, Scaling::sharp, {1280, 1000}},
        {2560, 1440, Scaling::sharp, {1920, 1400}},
        {3840, 2160, Scaling::sharp, {2560, 2000}},
        // below the smallest even picture: the 4:3 picture filling the area
        {1024, 768, Scaling::sharp, {1024, 768}},
        {1366, 740, Scaling::sharp, {987, 740}},
        {1279, 2000, Scaling::sharp, {1279, 959}},
        // integer: always whole factors, the largest height, then the nearest shape
        {1024, 768, Scaling::integer, {640, 600}},
        {1920, 1080, Scaling::integer, {1280, 1000}},
        {1366, 768, Scaling::integer, {640, 600}},
        {600, 400, Scaling::integer, {533, 400}},  // smaller than the grid
        // smooth: the 4:3 picture, whatever factors it makes
        {1920, 1080, Scaling::smooth, {1440, 1080}},
        {1280, 1000, Scaling::smooth, {1280, 960}},
        {0, 500, Scaling::sharp, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_size(c.width, c.height, c.scaling), c.picture)
            << c.width << "x" << c.height << " " << static_cast<int>(c.scaling);
}

// Relative to 4:3 the shape is 2.4 * factor_x / factor_y, so 2x5 gives 0.96, which is 4 % narrow
// and passes.
TEST(ScalingRule, EvenShapesOfBothModes) {
    // 2x5 on the 640x200 grid is 4x5 for mode 1's 320x200: 1280x1000 in both.
    EXPECT_TRUE(even_shape(2, 5));
    // 7.2 / 7 is about 1.03, or 3 % wide: the limit holds on both sides of 4:3.
    EXPECT_TRUE(even_shape(3, 7));
    // 12 / 12 is exactly 4:3, at 3200x2400.
    EXPECT_TRUE(even_shape(5, 12));
    EXPECT_FALSE(even_shape(1, 3));  // 640x600: 20 % narrow
    EXPECT_FALSE(even_shape(1, 2));  // 640x400: 20 % wide
    // The same proportion as 1x3: only the ratio of the factors counts, not their size.
    EXPECT_FALSE(even_shape(2, 6));
}

// The height is 200 * n and the width follows the shape. Scale 5 takes the whole-number width 1280
// rather than the 1333 of an exact 4:3, while scale 6 has no even factor (2x6 is 20 % narrow, 3x6
// 20 % wide) and so becomes 1600x1200. Scales 1 and 2 would be 200 and 400 rows high, and the
// minimum window replaces them.
TEST(ScalingRule, WindowSizes) {
    struct Case {
        int scale;
        PictureSize window;
    } scales[] = {{1, {640, 480}},   {2, {640, 480}},   {3, {800, 600}},   {4, {1067, 800}},
                  {5, {1280, 1000}}, {6, {1600, 1200}}, {7, {1920, 1400}}, {12, {3200, 2400}}};
    for (const Case& c : scales) EXPECT_EQ(window_size_for_scale(c.scale), c.window) << c.scale;

    struct Desktop {
        int width, height;
        PictureSize window;
    } desktops[] = {{1024, 570, {760, 570}},
                    {1366, 740, {987, 740}},
                    {1920, 1050, {1280, 1000}},
                    {800, 440, {587, 440}}};  // below the minimum: what fits
    for (const Desktop& d : desktops)
        EXPECT_EQ(first_window_size(d.width, d.height), d.window) << d.width << "x" << d.height;
}

// Rows lie one after another without padding, so the pitch passed to the scaler is the width.
std::vector<std::uint32_t> picture_of(PictureSize size, std::uint32_t (*pixel)(int, int)) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(size.width) * size.height);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            p[static_cast<std::size_t>(y * size.width + x)] = pixel(x, y);
    return p;
}

// Repeatable for the same x and y, so a failure can be reproduced. The unsigned arithmetic wraps
// by definition, and the mask leaves the top byte zero as 0xRRGGBB needs.
std::uint32_t noise(int x, int y) {
    const unsigned h = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
    return (h >> 7) & 0xFFFFFFu;
}

TEST(PictureScaler, WholeFactorsRepeatEveryPixelExactly) {
    for (const Scaling s : {Scaling::sharp, Scaling::integer}) {
        for (const PictureSize source : {PictureSize{640, 200}, PictureSize{320, 200}}) {
            PictureScaler scaler;
            scaler.configure(source, {1280, 1000}, s);
            const auto in = picture_of(source, noise);
            const auto out = scaler.scaled(in);
            const int fx = 1280 / source.width;
            // Mismatches are counted and checked once, because an expectation per pixel could
            // print over a million failures.
            int wrong = 0;
            // Integer division finds the source pixel: with the 320-column source fx is 4, so
            // target pixel (7, 12) must equal source column 1, row 2.
            for (int y = 0; y < 1000; ++y)
                for (int x = 0; x < 1280; ++x)
                    wrong += out[static_cast<std::size_t>(y * 1280 + x)] !=
                             in[static_cast<std::size_t>((y / 5) * source.width + x / fx)];
            EXPECT_EQ(wrong, 0) << source.width;
        }
    }
}

// The ink of each source column in a target row: how thick the column looks.
std::vector<double> column_weights(Scaling s, PictureSize target) {
    std::vector<double> weights;
    PictureScaler scaler;
    scaler.configure({640, 200}, target, s);
    // These columns lie well away from the picture's edges. At 1024 wide the pattern of 8 screen
    // pixels to 5 columns repeats, so 40 columns cover every phase of it eight times.
    for (int column = 100; column < 140; ++column) {
        std::vector<std::uint32_t> in(640 * 200, 0);
        // One blue column on black: the low byte of a target pixel is then the share of ink it
        // received.
        for (int y = 0; y < 200; ++y) in[static_cast<std::size_t>(y * 640 + column)] = 0x0000FF;
        const auto out = scaler.scaled(in);
        double ink = 0;
        // One row is enough, since the source rows are all alike; the target must be more than 300
        // rows high.
        for (int x = 0; x < target.width; ++x)
            ink += out[static_cast<std::size_t>(300 * target.width + x)] & 0xFF;
        // In units of fully inked pixels, so an ideal column at 1024 wide weighs 1.6.
        weights.push_back(ink / 255);
    }
    return weights;
}

TEST(PictureScaler, SharpColumnsAreEvenWhereNearestIsNot) {
    // 640 columns into 1024: 1.6 screen pixels each. Sharp scaling gives each column about
    // the same ink; a plain enlargement would alternate 1 and 2 pixels.
    for (const Scaling s : {Scaling::sharp, Scaling::smooth}) {
        const auto w = column_weights(s, {1024, 768});
        const auto [low, high] = std::minmax_element(w.begin(), w.end());
        EXPECT_NEAR(*low, 1.6, 0.2) << static_cast<int>(s);
        EXPECT_NEAR(*high, 1.6, 0.2) << static_cast<int>(s);
        // Tighter than the two limits above, which together would let the columns differ by 0.4;
        // repeating whole pixels would make them differ by 1.
        EXPECT_LT(*high - *low, 0.35) << static_cast<int>(s);
    }
}

// The partial call needs a target that already holds the previous frame, as it leaves the other
// rows alone.
TEST(PictureScaler, ChangedRowsAloneGiveTheWholePicture) {
    const PictureSize source{320, 200};
    for (const Scaling s : {Scaling::sharp, Scaling::smooth}) {
        PictureScaler scaler;
        scaler.configure(source, {1000, 750}, s);
        auto in = picture_of(source, noise);
        std::vector<std::uint32_t> partial(1000 * 750);
        scaler.scale(in.data(), 320, partial.data(), 1000);
        const auto before = partial;
        // Flipping every colour bit guarantees that each of these pixels really changes.
        for (int y = 57; y < 63; ++y)
            for (int x = 0; x < 320; ++x) in[static_cast<std::size_t>(y * 320 + x)] ^= 0xFFFFFF;
        scaler.scale(in.data(), 320, partial.data(), 1000, 57, 63);
        // A fresh scaler carries nothing over from the earlier calls, so it is an independent
        // reference.
        PictureScaler whole;
        whole.configure(source, {1000, 750}, s);
        EXPECT_EQ(partial, whole.scaled(in)) << static_cast<int>(s);
        // Every target row the change reached lies in the rows the scaler names for it.
        const auto [first, end] = scaler.target_rows(57, 63);
        // Each source row is 3.75 target rows high, so six cover 22.5; the rest of the allowance
        // is for rows blended with neighbours.
        EXPECT_LT(end - first, 30) << "six rows reach few target rows";
        for (int y = 0; y < 750; ++y) {
            const auto row = static_cast<std::ptrdiff_t>(y) * 1000;
            const bool differs = !std::equal(before.begin() + row, before.begin() + row + 1000,
                                             partial.begin() + row);
            // The check runs one way: a named row may turn out unchanged, but a changed row must
            // be named, or a host that redraws only the named rows would leave it stale.
            if (differs) {
                EXPECT_TRUE(y >= first && y < end) << y << " scaling " << static_cast<int>(s);
            }
        }
    }
}

TEST(PictureScaler, ChangedColumnsAloneGiveTheWholePicture) {
    // Two narrow bands far apart, as the closing curtain changes them, at a sharp and a
    // whole-number size and smoothly.
    const PictureSize source{640, 200};
    for (const auto& [target, s] : {std::pair{PictureSize{1000, 750}, Scaling::sharp},
                                    std::pair{PictureSize{1280, 1000}, Scaling::sharp},
                                    std::pair{PictureSize{1000, 750}, Scaling::smooth}}) {
        PictureScaler scaler;
        scaler.configure(source, target, s);
        auto in = picture_of(source, noise);
        const auto tw = static_cast<std::size_t>(target.width);
        std::vector<std::uint32_t> partial(tw * static_cast<std::size_t>(target.height));
        scaler.scale(in.data(), 640, partial.data(), target.width);
        // Each band is scaled on its own into the same target, so the second call must also
        // preserve what the first one drew.
        for (const auto& [x0, x1] : {std::pair{88, 96}, std::pair{544, 552}}) {
            for (int y = 0; y < 200; ++y)
                for (int x = x0; x < x1; ++x) in[static_cast<std::size_t>(y * 640 + x)] ^= 0xFFFFFF;
            scaler.scale(in.data(), 640, partial.data(), target.width, 0, 200, x0, x1);
        }
        PictureScaler whole;
        whole.configure(source, target, s);
        EXPECT_EQ(partial, whole.scaled(in)) << target.width;
        const auto [first, end] = scaler.target_columns(88, 96);
        // Eight source columns cover 12.5 target pixels at 1000 wide and 16 at 1280, far below the
        // tenth allowed.
        EXPECT_LT(end - first, target.width / 10) << "a narrow band reaches few columns";
    }
}

TEST(ScalingRule, PointerPositionsReadTheRuleBackwards) {
    // Each display pixel's picture, as the scaler lays it, points back at that pixel from
    // its middle; the bands around the picture point at nothing.
    struct Case {
        PictureSize area;
        Scaling scaling;
    } cases[] = {{{1280, 1000}, Scaling::sharp},  {{1920, 1080}, Scaling::sharp},
                 {{1366, 740}, Scaling::sharp},   {{1024, 768}, Scaling::smooth},
                 {{1303, 977}, Scaling::integer}, {{700, 1200}, Scaling::sharp}};
    for (const Case& c : cases) {
        const PictureSize picture = picture_size(c.area.width, c.area.height, c.scaling);
        // The division is between integers, so an odd band is rounded down: 1366 - 987 leaves 379
        // and left is 189, not 189.5. The inverse has to centre the picture the same way, or
        // points near a pixel's edge would read as its neighbour.
        const double left = (c.area.width - picture.width) / 2;
        const double top = (c.area.height - picture.height) / 2;
        for (const int width : {320, 640}) {
            PictureScaler scaler;
            scaler.configure({width, 200}, picture, c.scaling);
            for (int x = 0; x < width; ++x) {
                // At 1280 wide, column 3 of 640 covers target columns [6, 8), and its middle, 7,
                // reads back as 3. Dividing by 2.0 keeps the half when the span is odd.
                const auto [first, end] = scaler.target_columns(x, x + 1);
                const auto p =
                    display_point_at(c.area, picture, left + (first + end) / 2.0, top + 0.5, width);
                // A fatal check, because the next line reads through p.
                ASSERT_TRUE(p) << c.area.width << "x" << c.area.height << " column " << x;
                EXPECT_EQ(p->x, x) << c.area.width << "x" << c.area.height << " mode " << width;
            }
            for (int y = 0; y < 200; ++y) {
                const auto [first, end] = scaler.target_rows(y, y + 1);
                const auto p =
                    display_point_at(c.area, picture, left + 0.5, top + (first + end) / 2.0, width);
                ASSERT_TRUE(p);
                EXPECT_EQ(p->y, y) << c.area.width << "x" << c.area.height;
            }
        }
        // The right and bottom edges are exclusive: a hundredth of a pixel inside is still the
        // last display pixel, the edge itself is already outside.
        const double right = left + picture.width, bottom = top + picture.height;
        EXPECT_EQ(display_point_at(c.area, picture, left, top, 640), (DisplayPoint{0, 0}));
        EXPECT_EQ(display_point_at(c.area, picture, right - 0.01, bottom - 0.01, 320),
                  (DisplayPoint{319, 199}));
        // Where the picture fills the area, left - 0.5 is -0.5, which truncation towards zero
        // would turn into column 0; negative offsets must therefore be rejected before any
        // rounding.
        for (const auto& [x, y] : {std::pair{left - 0.5, top},
                                   {left, top - 0.5},
                                   {right, top},
                                   {left, bottom},
                                   {-1.0, -1.0}})
            EXPECT_EQ(display_point_at(c.area, picture, x, y, 640), std::nullopt)
                << c.area.width << "x" << c.area.height << " at " << x << "," << y;
    }
}

TEST(ScalingRule, Names) {
    EXPECT_EQ(scaling_named("sharp"), Scaling::sharp);
    EXPECT_EQ(scaling_named("integer"), Scaling::integer);
    EXPECT_EQ(scaling_named("smooth"), Scaling::smooth);
    // An unknown name yields nothing rather than a default, so the caller can tell it from a valid
    // choice.
    EXPECT_EQ(scaling_named("nearest"), std::nullopt);
}

}  // namespace
}  // namespace ondefica
