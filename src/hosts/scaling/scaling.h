// How the display's picture is laid into a window or page of any size: one rule for every
// host that shows it on a screen of square pixels (no outside library, so each can compile
// it).
//
// A monitor showed both modes at the 4:3 shape, so a display pixel is not square: mode 2's
// 640x200 pixels are 2.4 times as tall as wide. Sizes are reckoned on that 640x200 grid
// (a mode-1 pixel is two of its columns), so both modes fill the same picture.
//   integer: whole-number factors on both axes (every column and every row the same
//            number of screen pixels), the largest that fits, at the shape nearest 4:3;
//   sharp:   whole-number factors wherever the picture stays within 5 % of the 4:3 shape
//            (1280x1000, 1920x1400, ...); otherwise the 4:3 picture that fills the area,
//            made by a whole-number enlargement and a smooth reduction, so that no column
//            or row is thicker than its neighbours;
//   smooth:  the 4:3 picture that fills the area, smoothly interpolated.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ondefica {

enum class Scaling { sharp, integer, smooth };

std::optional<Scaling> scaling_named(std::string_view name);  // "sharp", "integer", "smooth"

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The display grid every size is reckoned on.
inline constexpr PictureSize display_grid = {640, 200};
// The smallest window at which the 80-column text stays readable.
inline constexpr PictureSize minimum_window = {640, 480};
// The picture of a screenshot: the monitor's shape.
inline constexpr PictureSize screenshot_size = {1280, 960};

// Whole-number factors of the grid whose picture is within 5 % of the 4:3 shape.
bool even_shape(int factor_x, int factor_y);

// The picture's size in an area of `width` x `height` (it is centred there).
PictureSize picture_size(int width, int height, Scaling scaling);

// The picture's size in a page's area, which its user cannot size to the picture as a
// window's can: the whole-number picture where it is at least nine tenths as wide as the
// 4:3 picture that fills the area, else that 4:3 picture (scaled by the sharp method).
PictureSize page_picture_size(int width, int height);

// The window of size `n` of the rule: each display row n screen rows high and as wide as
// the rule makes that picture, but never below the minimum window.
PictureSize window_size_for_scale(int n);

// The first window on a desktop whose free area is `width` x `height`: the largest picture
// the sharp rule lays into it, no smaller than the minimum (unless the area itself is).
PictureSize first_window_size(int width, int height);

// A pixel of the display, in the mode on show.
struct DisplayPoint {
    int x = 0;
    int y = 0;
    bool operator==(const DisplayPoint&) const = default;
};

// The display pixel under the point (x, y) of an area of size `area` in which the picture
// of size `picture` is centred as the hosts lay it: the rule read backwards, for a pointer.
// `display_width` is the mode's width (320 or 640). Nothing on the bands around the picture.
std::optional<DisplayPoint> display_point_at(PictureSize area, PictureSize picture, double x,
                                             double y, int display_width);

// Scales a picture of 0xRRGGBB pixels onto a picture of another size by one of the rules'
// methods. The tables are made once for a pair of sizes; a frame then costs one pass, or
// less when only some rows of the source changed.
class PictureScaler {
  public:
    // `integer` and `sharp` scale alike: at whole-number factors both give the same picture.
    void configure(PictureSize source, PictureSize target, Scaling scaling);
    PictureSize source() const { return source_; }
    PictureSize target() const { return target_; }

    // Scales the source rows [first_row, end_row) and every target row they touch; of
    // those, only the target columns that source columns [first_column, end_column) reach
    // (end -1: to the right edge). Pitches are in pixels.
    void scale(const std::uint32_t* source, int source_pitch, std::uint32_t* target,
               int target_pitch, int first_row = 0, int end_row = -1, int first_column = 0,
               int end_column = -1);

    // The target columns [first, end) that source columns [first_column, end_column) reach.
    std::pair<int, int> target_columns(int first_column, int end_column) const;
    // The target rows [first, end) that source rows [first_row, end_row) reach.
    std::pair<int, int> target_rows(int first_row, int end_row) const;

    // The whole picture as a new image of the target size.
    std::vector<std::uint32_t> scaled(const std::vector<std::uint32_t>& source);

  private:
    struct Tap {
        int first;        // the source pixel on the near side
        int second;       // and on the far side
        std::uint32_t w;  // the far side's weight, out of 256
    };
    PictureSize source_, target_;
    Scaling scaling_ = Scaling::sharp;
    std::vector<Tap> across_, down_;
    std::vector<std::uint32_t> rows_;  // each source row scaled across
};

}  // namespace ondefica
