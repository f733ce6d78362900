/*
 * Chooses how large the display's picture is in a given area, finds the display pixel under a
 * point, and resamples pixels to the chosen size. The size functions keep no state and judge
 * shapes by width over height against 4:3. PictureScaler does keep state: configure builds its
 * tables and row buffer and must come before scale. scale then blends across into the buffer, and
 * down from the buffer into the target.
 */
#include "hosts/scaling/scaling.h"

#include <algorithm>
#include <cmath>

namespace ondefica {

namespace {

constexpr double monitor_shape = 4.0 / 3.0;

double shape_of(int factor_x, int factor_y) {
    return static_cast<double>(display_grid.width * factor_x) / (display_grid.height * factor_y);
}

// The largest picture of exactly the 4:3 shape in the area.
PictureSize four_three(int width, int height) {
    // Multiplying out avoids a rounded division. An area of 1000 by 600 has 3000 > 2400, so the
    // height limits it and the picture is 800 by 600.
    if (width * 3 <= height * 4) return {width, static_cast<int>(std::lround(width * 3.0 / 4))};
    return {static_cast<int>(std::lround(height * 4.0 / 3)), height};
}

// The largest whole-number picture in the area whose shape passes `accept`, preferring,
// among pictures of one height, the shape nearest 4:3.
template <typename Accept>
std::optional<PictureSize> whole_picture(int width, int height, Accept accept) {
    std::optional<PictureSize> best;
    double best_distance = 0;
    long best_area = 0;
    for (int fy = height / display_grid.height; fy >= 1; --fy) {
        for (int fx = width / display_grid.width; fx >= 1; --fx) {
            if (!accept(fx, fy)) continue;
            // The logarithm makes a shape twice too wide as distant as one twice too tall.
            const double distance = std::fabs(std::log(shape_of(fx, fy) / monitor_shape));
            const long area = static_cast<long>(fx) * fy;
            // The grid's size is common to all candidates, so comparing fx * fy is enough. An
            // equal area goes to the shape nearer 4:3. An area smaller than the grid never enters
            // the loops and gives nothing.
            if (!best || area > best_area || (area == best_area && distance < best_distance)) {
                best = PictureSize{display_grid.width * fx, display_grid.height * fy};
                best_area = area;
                best_distance = distance;
            }
        }
    }
    return best;
}

}  // namespace

std::optional<Scaling> scaling_named(std::string_view name) {
    if (name == "sharp") return Scaling::sharp;
    if (name == "integer") return Scaling::integer;
    if (name == "smooth") return Scaling::smooth;
    return std::nullopt;
}

// Within 5% of 4:3. On a grid of 640 by 200, factors 2 and 5 give 1.28, a ratio of 0.96, and pass;
// 1 and 2 give 1.6, a ratio of 1.2, and do not.
bool even_shape(int factor_x, int factor_y) {
    return std::fabs(shape_of(factor_x, factor_y) / monitor_shape - 1) <= 0.05;
}

PictureSize picture_size(int width, int height, Scaling scaling) {
    if (width <= 0 || height <= 0) return {0, 0};
    if (scaling == Scaling::smooth) return four_three(width, height);
    if (const auto even = whole_picture(width, height, even_shape)) return *even;
    if (scaling == Scaling::sharp) return four_three(width, height);
    // integer: the shape nearest 4:3 among the whole pictures of the largest height
    std::optional<PictureSize> best;
    double best_distance = 0;
    // The test of best is made only between heights, so all widths of the largest height are
    // compared before the search ends.
    for (int fy = height / display_grid.height; fy >= 1 && !best; --fy) {
        for (int fx = width / display_grid.width; fx >= 1; --fx) {
            const double distance = std::fabs(std::log(shape_of(fx, fy) / monitor_shape));
            if (!best || distance < best_distance) {
                best = PictureSize{display_grid.width * fx, display_grid.height * fy};
                best_distance = distance;
            }
        }
    }
    return best ? *best : four_three(width, height);  // smaller than the grid: as sharp
}

std::optional<DisplayPoint> display_point_at(PictureSize area, PictureSize picture, double x,
                                             double y, int display_width) {
    if (picture.width <= 0 || picture.height <= 0 || display_width <= 0) return std::nullopt;
    // The picture is centred, and an odd pixel left over goes to the right or bottom. In an area
    // 1000 wide, a picture of 640 starts at 180, so x = 500 is 320 across, which is column 160 of
    // a 320-pixel mode.
    const double across = x - (area.width - picture.width) / 2;
    const double down = y - (area.height - picture.height) / 2;
    // Written as a negated test so that a NaN coordinate is refused too.
    if (!(across >= 0 && across < picture.width && down >= 0 && down < picture.height))
        return std::nullopt;
    const auto column = static_cast<int>(std::floor(across * display_width / picture.width));
    const auto row = static_cast<int>(std::floor(down * display_grid.height / picture.height));
    return DisplayPoint{std::min(column, display_width - 1),
                        std::min(row, display_grid.height - 1)};
}

PictureSize page_picture_size(int width, int height) {
    const PictureSize fill = four_three(width, height);
    const PictureSize even = picture_size(width, height, Scaling::sharp);
    // The even picture is kept while it has at least nine tenths of the full width; otherwise
    // filling the area counts for more.
    return even.width * 10 >= fill.width * 9 ? even : fill;
}

PictureSize window_size_for_scale(int n) {
    const int height = display_grid.height * std::max(n, 1);
    PictureSize size{static_cast<int>(std::lround(height * monitor_shape)), height};
    const int fx =
        static_cast<int>(std::lround(static_cast<double>(size.width) / display_grid.width));
    // For n = 5 on a 640 by 200 grid, 1000 lines ask for a width of 1333. The nearest factor is 2
    // and its shape is even, so the width becomes 1280.
    if (fx >= 1 && even_shape(fx, n)) size.width = display_grid.width * fx;
    return {std::max(size.width, minimum_window.width),
            std::max(size.height, minimum_window.height)};
}

PictureSize first_window_size(int width, int height) {
    const PictureSize picture = picture_size(width, height, Scaling::sharp);
    // The minimum is applied only where the area can hold it, so the window never outgrows a small
    // screen.
    if (width < minimum_window.width || height < minimum_window.height) return picture;
    return {std::max(picture.width, minimum_window.width),
            std::max(picture.height, minimum_window.height)};
}

// Both source sides must be above zero, as they are divided by. Any change of size or scaling
// needs a new call, because the tables depend on all three.
void PictureScaler::configure(PictureSize source, PictureSize target, Scaling scaling) {
    source_ = source;
    target_ = target;
    scaling_ = scaling;
    // Each target pixel's centre, followed back through the whole-number enlargement of
    // the source (none for smooth) to the enlarged pixels it falls between.
    const auto taps = [scaling](int from, int to) {
        std::vector<Tap> t(static_cast<std::size_t>(std::max(to, 0)));
        // The factor is rounded up: 200 pixels to 500 gives 3, so 600 enlarged pixels. Target
        // pixel 2 falls at 2.5, halfway between source pixels 0 and 1, with weight 128. Pixel 0
        // falls at 0.1, inside source pixel 0, and is not blended.
        const int factor = scaling == Scaling::smooth ? 1 : std::max(1, (to + from - 1) / from);
        const double enlarged = static_cast<double>(from) * factor;
        for (int i = 0; i < to; ++i) {
            double u = (i + 0.5) * enlarged / to - 0.5;
            u = std::clamp(u, 0.0, enlarged - 1);
            const int near = static_cast<int>(std::floor(u));
            const int far = std::min(near + 1, static_cast<int>(enlarged) - 1);
            const auto weight = static_cast<std::uint32_t>(std::lround((u - near) * 256));
            Tap& tap = t[static_cast<std::size_t>(i)];
            tap.first = near / factor;
            tap.second = far / factor;
            tap.w = tap.first == tap.second ? 0 : weight;
            // A weight rounded up to 256 is all second pixel. Storing that pixel as the first with
            // weight 0 lets it be copied without mixing.
            if (tap.w == 256) {
                tap.first = tap.second;
                tap.w = 0;
            }
        }
        return t;
    };
    across_ = taps(source.width, target.width);
    down_ = taps(source.height, target.height);
    // One row for each source row, already at the target's width. The rows last between calls to
    // scale, which partial updates rely on.
    rows_.assign(static_cast<std::size_t>(std::max(source.height, 0)) *
                     static_cast<std::size_t>(std::max(target.width, 0)),
                 0);
}

namespace {

// Red and blue are mixed in one word, since the gap between them takes the carry. The weights add
// up to 256 and the added half rounds: 0 and 255 at weight 128 give 128.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    if (w == 0 || a == b) return a;
    const std::uint32_t v = 256 - w;
    const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8);
    const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w + 0x008000u) >> 8);
    return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

}  // namespace

// The target columns that draw on any source column in the range, end excluded. With 200 stretched
// to 500, source column 1 alone gives 2 to 5. A negative end means the full width.
std::pair<int, int> PictureScaler::target_columns(int first_column, int end_column) const {
    if (end_column < 0 || end_column > source_.width) end_column = source_.width;
    first_column = std::max(first_column, 0);
    int first = target_.width, end = 0;
    for (int x = 0; x < target_.width; ++x) {
        const Tap& t = across_[static_cast<std::size_t>(x)];
        if (std::max(t.first, t.second) < first_column || std::min(t.first, t.second) >= end_column)
            continue;
        first = std::min(first, x);
        end = x + 1;
    }
    return first < end ? std::pair{first, end} : std::pair{0, 0};
}

// Unlike the columns, the range is not clamped here, so a negative end matches no row.
std::pair<int, int> PictureScaler::target_rows(int first_row, int end_row) const {
    int first = target_.height, end = 0;
    for (int y = 0; y < target_.height; ++y) {
        const Tap& t = down_[static_cast<std::size_t>(y)];
        if (std::max(t.first, t.second) < first_row || std::min(t.first, t.second) >= end_row)
            continue;
        first = std::min(first, y);
        end = y + 1;
    }
    return first < end ? std::pair{first, end} : std::pair{0, 0};
}

// Pitches count pixels, not bytes. The first call after configure has to cover the whole source,
// or the buffer still holds zeros where later calls read it.
void PictureScaler::scale(const std::uint32_t* source, int source_pitch, std::uint32_t* target,
                          int target_pitch, int first_row, int end_row, int first_column,
                          int end_column) {
    if (end_row < 0 || end_row > source_.height) end_row = source_.height;
    first_row = std::max(first_row, 0);
    if (first_row >= end_row) return;
    const auto tw = static_cast<std::size_t>(target_.width);
    const auto [x0, x1] = first_column <= 0 && (end_column < 0 || end_column >= source_.width)
                              ? std::pair{0, target_.width}
                              : target_columns(first_column, end_column);
    if (x0 >= x1) return;
    const auto from = static_cast<std::size_t>(x0), to = static_cast<std::size_t>(x1);
    for (int y = first_row; y < end_row; ++y) {
        const std::uint32_t* in = source + static_cast<std::ptrdiff_t>(y) * source_pitch;
        std::uint32_t* out = rows_.data() + static_cast<std::size_t>(y) * tw;
        for (std::size_t x = from; x < to; ++x) {
            const Tap& t = across_[x];
            out[x] = mix(in[t.first], in[t.second], t.w);
        }
    }
    // A target row may blend a changed source row with an unchanged neighbour. The neighbour comes
    // from the buffer as an earlier call left it.
    for (int y = 0; y < target_.height; ++y) {
        const Tap& t = down_[static_cast<std::size_t>(y)];
        if (std::max(t.first, t.second) < first_row || std::min(t.first, t.second) >= end_row)
            continue;
        const std::uint32_t* a = rows_.data() + static_cast<std::size_t>(t.first) * tw;
        const std::uint32_t* b = rows_.data() + static_cast<std::size_t>(t.second) * tw;
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * target_pitch;
        if (t.w == 0)
            std::copy(a + from, a + to, out + from);
        else
            for (std::size_t x = from; x < to; ++x) out[x] = mix(a[x], b[x], t.w);
    }
}

// The source must be packed without gaps, as its width serves as its pitch.
std::vector<std::uint32_t> PictureScaler::scaled(const std::vector<std::uint32_t>& source) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(target_.width) * target_.height);
    scale(source.data(), source_.width, out.data(), target_.width);
    return out;
}

}  // namespace ondefica
