#include "machine/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "machine/data_files.h"
#include "machine/font.h"

namespace ondefica {

namespace {
constexpr int screen_height = 200;
constexpr int text_rows_written = 23;
}  // namespace

Screen::Screen(TimeMeter& meter, std::string data_folder)
    : meter_(meter), data_folder_(std::move(data_folder)) {}

void Screen::blank() {
    ++changes_;
    memory_.fill(0);
    row_ = 1;
    column_ = 1;
    pen_x_ = width() / 2;
    pen_y_ = screen_height / 2;
    path_colour_ = colour_of(foreground);
}

void Screen::set_screen_mode(int mode) {
    meter_.spend(cost::call + 16384 / 8 * cost::fill_byte / 10);
    mode_ = mode == 1 ? 1 : 2;
    blank();
}

void Screen::clear_screen() {
    meter_.spend(cost::call + 16384 / 8 * cost::fill_byte / 10);
    blank();
}

int Screen::colour_of(int colour) const {
    if (colour < 0) return mode_ == 1 ? 3 : 1;
    if (mode_ == 2) return colour == 0 ? 0 : 1;
    return colour & 3;
}

int Screen::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= screen_height) return -1;
    const std::size_t row = display_row_offset(y);
    if (mode_ == 1) return (memory_[row + x / 4] >> (6 - 2 * (x % 4))) & 3;
    return (memory_[row + x / 8] >> (7 - x % 8)) & 1;
}

void Screen::set_pixel(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= width() || y >= screen_height) return;
    ++changes_;
    const std::size_t at =
        display_row_offset(y) + static_cast<std::size_t>(x / (mode_ == 1 ? 4 : 8));
    if (mode_ == 1) {
        const int shift = 6 - 2 * (x % 4);
        memory_[at] =
            static_cast<std::uint8_t>((memory_[at] & ~(3 << shift)) | ((colour & 3) << shift));
    } else {
        const int shift = 7 - x % 8;
        memory_[at] =
            static_cast<std::uint8_t>((memory_[at] & ~(1 << shift)) | ((colour & 1) << shift));
    }
}

// ---- text

void Screen::locate(int row, int column) {
    meter_.spend(cost::call);
    row_ = std::clamp(row, 1, 25);
    column_ = std::clamp(column, 1, columns());
}

void Screen::put_glyph(std::uint8_t ch) {
    if (column_ > columns()) {
        column_ = 1;
        if (row_ < 25) ++row_;
    }
    if (row_ <= text_rows_written) {
        ++changes_;
        // A cell is whole display bytes: one a glyph row in mode 2, two in mode 1.
        const Glyph& glyph = font_cp860[ch];
        const int y0 = (row_ - 1) * 8;
        for (int dy = 0; dy < 8; ++dy) {
            const std::uint8_t bits = glyph[static_cast<std::size_t>(dy)];
            const std::size_t row = display_row_offset(y0 + dy);
            if (mode_ == 2) {
                memory_[row + static_cast<std::size_t>(column_ - 1)] = bits;
            } else {
                // Each lit bit becomes the pair 11 (colour 3).
                unsigned wide = 0;
                for (int b = 0; b < 8; ++b)
                    if (bits & (0x80 >> b)) wide |= 0xC000u >> (2 * b);
                const std::size_t at = row + static_cast<std::size_t>(column_ - 1) * 2;
                memory_[at] = static_cast<std::uint8_t>(wide >> 8);
                memory_[at + 1] = static_cast<std::uint8_t>(wide);
            }
        }
    }
    ++column_;
}

void Screen::print_text(std::string_view text, bool ends_line) {
    meter_.spend(cost::call + static_cast<Micros>(text.size()) * cost::character);
    for (const char c : text) put_glyph(static_cast<std::uint8_t>(c));
    if (ends_line) {
        column_ = 1;
        if (row_ < 25) ++row_;
    }
}

void Screen::print_spaces(int n) {
    if (n > 0) print_text(std::string(static_cast<std::size_t>(n), ' '), same_line);
}

std::string Screen::number_text(long n) {
    // The magnitude in unsigned arithmetic, so that the most negative number has one too.
    const unsigned long magnitude =
        n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    return (n < 0 ? "-" : " ") + std::to_string(magnitude);
}

void Screen::print_number(long n, bool ends_line) {
    print_text(number_text(n) + " ", ends_line);
}

// ---- lines and boxes

namespace {

// Products of two line lengths (each up to 2^32) overflow 64 bits.
__extension__ using Wide = __int128;

// Steps along the shorter axis among the first k steps of a line that runs `major` pixels
// along its longer axis and `minor` along its shorter: the walk below moves the shorter
// axis whenever the ideal line is nearer the next pixel, ties going to the move.
long long minor_steps(long long k, long long major, long long minor) {
    if (major == 0) return 0;
    return static_cast<long long>((Wide{2} * k * minor + major) / (Wide{2} * major));
}

}  // namespace

void Screen::put_line(int x1, int y1, int x2, int y2, int colour, std::uint16_t style) {
    // Styled lines run from the upper end down (from the left end when level).
    if (y1 > y2 || (y1 == y2 && x1 > x2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int c = colour_of(colour);
    const int w = width();
    // Wide arithmetic: the ends may lie anywhere, far off the screen.
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    const long long steps = std::max(dx, -dy);
    const bool x_major = dx >= -dy;
    // Where the walk stands after k steps, found without taking them: the moves of each axis
    // and the error term they leave.
    struct Place {
        long long x, y, err;
    };
    const auto after = [&](long long k) {
        const long long minor = minor_steps(k, steps, x_major ? -dy : dx);
        const long long x_moves = x_major ? k : minor;
        const long long y_moves = x_major ? minor : k;
        return Place{
            x1 + sx * x_moves, y1 + sy * y_moves,
            static_cast<long long>(Wide{dx + dy} + Wide{x_moves} * dy + Wide{y_moves} * dx)};
    };
    // x and y only move one way, so the pixels on the screen are one run of steps. Its first
    // step is the first that is short of the screen on neither axis, found by halving.
    const auto reached = [&](const Place& p) {
        return (sx > 0 ? p.x >= 0 : p.x < w) && (sy > 0 ? p.y >= 0 : p.y < screen_height);
    };
    // A line that starts on the screen, the usual case, is walked from its first step.
    long long lo = 0;
    long long hi = reached(after(0)) ? 0 : steps + 1;
    while (lo < hi) {
        const long long mid = lo + (hi - lo) / 2;
        if (reached(after(mid))) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    if (lo > steps) return;
    // From there the line is walked pixel by pixel until it leaves the screen or ends; the
    // style keeps the phase it has at that step.
    auto [x, y, err] = after(lo);
    int bit = 15 - static_cast<int>(lo % 16);
    for (long long k = lo;; ++k) {
        if (x < 0 || x >= w || y < 0 || y >= screen_height) break;
        if ((style >> bit) & 1) set_pixel(static_cast<int>(x), static_cast<int>(y), c);
        bit = bit == 0 ? 15 : bit - 1;
        if (k == steps) break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Screen::draw_line(int x1, int y1, int x2, int y2, int colour, std::uint16_t style) {
    const long long length = std::max(std::llabs(static_cast<long long>(x2) - x1),
                                      std::llabs(static_cast<long long>(y2) - y1)) +
                             1;
    meter_.spend(cost::call + std::min(length, 1LL << 20) * cost::line_pixel);
    put_line(x1, y1, x2, y2, colour, style);
    pen_x_ = x2;
    pen_y_ = y2;
}

void Screen::draw_box(int x1, int y1, int x2, int y2, int colour) {
    const long long sides = std::llabs(static_cast<long long>(x2) - x1) +
                            std::llabs(static_cast<long long>(y2) - y1) + 2;
    meter_.spend(cost::call + 2 * std::min(sides, 1LL << 20) * cost::line_pixel);
    put_line(x1, y1, x2, y1, colour, 0xFFFF);
    put_line(x2, y1, x2, y2, colour, 0xFFFF);
    put_line(x1, y2, x2, y2, colour, 0xFFFF);
    put_line(x1, y1, x1, y2, colour, 0xFFFF);
    pen_x_ = x2;
    pen_y_ = y2;
}

void Screen::fill_box(int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int per_byte = mode_ == 1 ? 4 : 8;
    const int c = colour_of(colour);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width() - 1);
    y2 = std::min(y2, screen_height - 1);
    // What is filled costs, once clipped (the corners may lie anywhere).
    const bool empty = x1 > x2 || y1 > y2;
    meter_.spend(cost::call +
                 (empty ? 0 : (x2 - x1 + per_byte) / per_byte * (y2 - y1 + 1) * cost::fill_byte));
    if (empty) return;
    ++changes_;
    // Whole bytes in the middle of each row are set at once.
    const std::uint8_t pattern =
        mode_ == 1 ? static_cast<std::uint8_t>(c * 0x55) : (c ? 0xFF : 0x00);
    const int first_full = (x1 + per_byte - 1) / per_byte;
    const int last_full = (x2 + 1) / per_byte - 1;
    for (int y = y1; y <= y2; ++y) {
        if (first_full > last_full) {
            for (int x = x1; x <= x2; ++x) set_pixel(x, y, c);
            continue;
        }
        for (int x = x1; x < first_full * per_byte; ++x) set_pixel(x, y, c);
        std::uint8_t* row = memory_.data() + display_row_offset(y);
        std::fill(row + first_full, row + last_full + 1, pattern);
        for (int x = (last_full + 1) * per_byte; x <= x2; ++x) set_pixel(x, y, c);
    }
    pen_x_ = x2;
    pen_y_ = y2;
}

// ---- pen

void Screen::plot_point(int x, int y) {
    meter_.spend(cost::point);
    path_colour_ = colour_of(foreground);
    set_pixel(x, y, path_colour_);
    pen_x_ = x;
    pen_y_ = y;
}

void Screen::erase_point(int x, int y) {
    meter_.spend(cost::point);
    path_colour_ = 0;
    set_pixel(x, y, 0);
    pen_x_ = x;
    pen_y_ = y;
}

void Screen::pen_move(int dx, int dy, int n, bool draw, bool return_after) {
    // The pen may wander far off the screen, but within bounds that a path of any length
    // cannot overflow.
    static constexpr long long pen_bound = 1 << 24;
    const auto moved = [n](int from, int step) {
        return static_cast<int>(
            std::clamp(from + static_cast<long long>(step) * n, -pen_bound, pen_bound));
    };
    const int x2 = moved(pen_x_, dx);
    const int y2 = moved(pen_y_, dy);
    if (draw) {
        meter_.spend((n + 1) * cost::line_pixel);
        put_line(pen_x_, pen_y_, x2, y2, path_colour_, 0xFFFF);
    }
    if (!return_after) {
        pen_x_ = x2;
        pen_y_ = y2;
    }
}

bool Screen::draw_path(std::string_view commands) {
    meter_.spend(cost::path_command);
    std::size_t i = 0;
    const auto skip_blanks = [&] {
        while (i < commands.size() && (commands[i] == ' ' || commands[i] == ';')) ++i;
    };
    const auto number = [&](int& value) {
        skip_blanks();
        std::size_t start = i;
        long v = 0;
        while (i < commands.size() && commands[i] >= '0' && commands[i] <= '9') {
            v = std::min(v * 10 + (commands[i] - '0'), 100000L);
            ++i;
        }
        value = static_cast<int>(v);
        return i > start;
    };
    bool no_draw = false;
    bool return_after = false;
    for (;;) {
        skip_blanks();
        if (i >= commands.size()) return true;
        const char c = static_cast<char>(commands[i] & ~0x20);
        ++i;
        int n = 1;
        switch (c) {
            case 'N':
                return_after = true;
                continue;
            case 'B':
                no_draw = true;
                continue;
            case 'C':
                if (!number(n)) return false;
                path_colour_ = colour_of(n);
                break;
            case 'U':
            case 'D':
            case 'L':
            case 'R':
            case 'E':
            case 'F':
            case 'G':
            case 'H': {
                if (!number(n)) n = 1;
                static constexpr struct {
                    char c;
                    int dx, dy;
                } moves[] = {{'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0},
                             {'E', 1, -1}, {'F', 1, 1}, {'G', -1, 1}, {'H', -1, -1}};
                for (const auto& m : moves)
                    if (m.c == c) pen_move(m.dx, m.dy, n, !no_draw, return_after);
                break;
            }
            default:
                return false;
        }
        no_draw = false;
        return_after = false;
    }
}

// ---- circles and fills

void Screen::draw_circle(int cx, int cy, int r, int colour) {
    const double rx = std::fabs(static_cast<double>(r));
    const double ry = rx * (mode_ == 1 ? 5.0 / 6.0 : 5.0 / 12.0);
    meter_.spend(cost::call + static_cast<Micros>(8 * rx + 8) * cost::line_pixel);
    const int c = colour_of(colour);
    const auto put = [&](long long x, long long y) {
        if (x >= 0 && y >= 0 && x < width() && y < screen_height)
            set_pixel(static_cast<int>(x), static_cast<int>(y), c);
    };
    const auto plot4 = [&](long long dx, long long dy) {
        put(cx + dx, cy + dy);
        put(cx - dx, cy + dy);
        put(cx + dx, cy - dy);
        put(cx - dx, cy - dy);
    };
    // Offsets outside these put all four points off the screen, to one side or the other:
    // a huge radius or a far centre costs no more than a circle on the screen.
    const long long cx_far = std::llabs(static_cast<long long>(cx));
    const long long cy_far = std::llabs(static_cast<long long>(cy));
    // Sample along both axes so the outline is connected and four-fold symmetric.
    for (long long dx = std::max(0LL, cx_far - width());
         dx <= std::min(static_cast<long long>(rx), cx_far + width()); ++dx) {
        const double t = rx > 0 ? static_cast<double>(dx) / rx : 0;
        plot4(dx, std::llround(ry * std::sqrt(std::max(0.0, 1 - t * t))));
    }
    for (long long dy = std::max(0LL, cy_far - screen_height);
         dy <= std::min(std::llround(ry), cy_far + screen_height); ++dy) {
        const double t = ry > 0 ? static_cast<double>(dy) / ry : 0;
        plot4(std::llround(rx * std::sqrt(std::max(0.0, 1 - t * t))), dy);
    }
    pen_x_ = cx;
    pen_y_ = cy;
}

namespace {

// A row of the screen as bits, one a pixel, pixel x at bit x % 64 of word x / 64.
using FillRow = std::array<std::uint64_t, 10>;  // 640 pixels

// The bits from `from` up to (not including) `to` of word `word`.
std::uint64_t span_mask(int word, int from, int to) {
    const int lo = std::max(from - word * 64, 0);
    const int hi = std::min(to - word * 64, 64);
    if (lo >= hi) return 0;
    const std::uint64_t upto = hi == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hi) - 1;
    return upto & ~((std::uint64_t{1} << lo) - 1);
}

bool bit(const FillRow& row, int x) {
    return (row[static_cast<std::size_t>(x >> 6)] >> (x & 63)) & 1u;
}

// Eight display bytes (byte k in bits 8k..8k+7) of mode 2 as 64 pixels, leftmost first: the
// bits of each byte reversed. The same turns such pixels back into byte masks.
constexpr std::uint64_t reverse_byte_bits(std::uint64_t x) {
    x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
    x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
    return ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
}

// Eight display bytes of mode 1, each two-bit pixel already compared with a colour (zero:
// the same), as 32 bits, one a pixel, leftmost first: set where the pixel differs.
constexpr std::uint64_t compress_pairs(std::uint64_t d) {
    std::uint64_t x = (d | (d >> 1)) & 0x5555555555555555ull;  // one bit a pixel, in place
    x = (x | (x >> 1)) & 0x3333333333333333ull;
    x = (x | (x >> 2)) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | (x >> 4)) & 0x00FF00FF00FF00FFull;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    x = (x | (x >> 16)) & 0x00000000FFFFFFFFull;
    // a byte's four pixels came out rightmost first: turn each group of four round
    x = ((x >> 1) & 0x55555555ull) | ((x & 0x55555555ull) << 1);
    return ((x >> 2) & 0x33333333ull) | ((x & 0x33333333ull) << 2);
}

// 32 mode-1 pixels, leftmost first, as the mask of their two bits in eight display bytes.
constexpr std::uint64_t expand_pairs(std::uint64_t x) {
    x = ((x >> 2) & 0x33333333ull) | ((x & 0x33333333ull) << 2);  // each four rightmost first
    x = ((x >> 1) & 0x55555555ull) | ((x & 0x55555555ull) << 1);
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | (x << 2)) & 0x3333333333333333ull;
    x = (x | (x << 1)) & 0x5555555555555555ull;
    return x | (x << 1);
}

// The flood fill's work: its rows of bits (kept by the screen between fills), the display
// memory as it stood before the fill, and the rows it has reached.
struct FloodFill {
    std::vector<FillRow>& open;        // pixels not of the border colour
    std::vector<FillRow>& region;      // pixels reached
    std::vector<std::uint8_t>& ready;  // rows whose open pixels have been read
    std::vector<std::pair<int, int>>& stack;
    const std::uint8_t* memory;
    int width;
    int border;
    bool wide;  // mode 1: two bits a pixel
    int words = (width + 63) / 64;
    int top = 0, bottom = 0;

    // A row's open pixels are read from the screen the first time the fill reaches it.
    void prepare_row(int row) {
        if (ready[static_cast<std::size_t>(row)]) return;
        FillRow& row_open = open[static_cast<std::size_t>(row)];
        ready[static_cast<std::size_t>(row)] = 1;
        region[static_cast<std::size_t>(row)].fill(0);
        row_open.fill(0);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        const std::uint8_t* bytes = memory + display_row_offset(row);
        // Eight display bytes at a time: 64 pixels in mode 2, 32 in mode 1.
        for (std::size_t i = 0; i < display_row_bytes; i += 8) {
            std::uint64_t b = 0;
            for (int k = 7; k >= 0; --k) b = b << 8 | bytes[i + k];  // byte i in bits 0..7
            std::uint64_t pixels;
            if (wide) {
                pixels =
                    compress_pairs(b ^ (0x5555555555555555ull * static_cast<unsigned>(border)));
                row_open[static_cast<std::size_t>(i >> 4)] |= pixels << ((i * 4) & 63);
            } else {
                pixels = reverse_byte_bits(border ? ~b : b);
                row_open[static_cast<std::size_t>(i >> 3)] = pixels;
            }
        }
    }

    // The pixels of a word of a row that are open and not yet reached.
    std::uint64_t available(int row, int word) const {
        return open[static_cast<std::size_t>(row)][static_cast<std::size_t>(word)] &
               ~region[static_cast<std::size_t>(row)][static_cast<std::size_t>(word)];
    }

    // The run of available pixels through (x, y): [left, right).
    std::pair<int, int> run_through(int x, int y) const {
        int right = x;
        for (int word = x >> 6; word < words; ++word) {
            const std::uint64_t gaps = ~available(y, word) & span_mask(word, right, width);
            if (gaps) {
                right = word * 64 + std::countr_zero(gaps);
                break;
            }
            right = std::min((word + 1) * 64, width);
        }
        int left = x;
        for (int word = x >> 6; word >= 0; --word) {
            const std::uint64_t gaps = ~available(y, word) & span_mask(word, 0, left);
            if (gaps) {
                left = word * 64 + 64 - std::countl_zero(gaps);
                break;
            }
            left = word * 64;
        }
        return {left, right};
    }

    // A seed for each run of available pixels of row `row` beside [left, right).
    void seed_runs(int left, int right, int row) {
        prepare_row(row);
        for (int word = left >> 6; word <= (right - 1) >> 6; ++word) {
            std::uint64_t m = available(row, word) & span_mask(word, left, right);
            while (m) {
                stack.emplace_back(word * 64 + std::countr_zero(m), row);
                m &= m + (m & (~m + 1));  // drops the lowest run of ones
            }
        }
    }

    // The region through (x, y), run by run, from an explicit stack of seeds.
    void find_region(int x, int y) {
        top = bottom = y;
        prepare_row(y);
        stack.clear();
        stack.emplace_back(x, y);
        while (!stack.empty()) {
            const auto [sx, sy] = stack.back();
            stack.pop_back();
            if (!bit(open[static_cast<std::size_t>(sy)], sx) ||
                bit(region[static_cast<std::size_t>(sy)], sx))
                continue;
            const auto [left, right] = run_through(sx, sy);
            FillRow& row_region = region[static_cast<std::size_t>(sy)];
            for (int word = left >> 6; word <= (right - 1) >> 6; ++word)
                row_region[static_cast<std::size_t>(word)] |= span_mask(word, left, right);
            // The runs above and below the run.
            for (const int ny : {sy - 1, sy + 1})
                if (ny >= 0 && ny < screen_height) seed_runs(left, right, ny);
        }
    }

    // Writes `source`'s bits where the region lies; the pixels painted.
    long paint(std::uint8_t* display, std::uint8_t source) const {
        long count = 0;
        for (int row = top; row <= bottom; ++row) {
            if (!ready[static_cast<std::size_t>(row)]) continue;
            const FillRow& row_region = region[static_cast<std::size_t>(row)];
            std::uint8_t* bytes = display + display_row_offset(row);
            for (int word = 0; word < words; ++word) {
                const std::uint64_t bits = row_region[static_cast<std::size_t>(word)];
                if (!bits) continue;
                count += std::popcount(bits);
                paint_word(bytes, word, bits, source);
            }
        }
        return count;
    }

    // The pixels `bits` of word `word` of a row's bytes painted with `source`: the mask of
    // the bytes these pixels lie in, eight display bytes at a time.
    void paint_word(std::uint8_t* bytes, int word, std::uint64_t bits, std::uint8_t source) const {
        const int pixels_per_load = wide ? 32 : 64;
        for (int half = 0; half < 64 / pixels_per_load; ++half) {
            const std::uint64_t part = wide ? (bits >> (half * 32)) & 0xFFFFFFFFull : bits;
            if (!part) continue;
            const std::uint64_t mask = wide ? expand_pairs(part) : reverse_byte_bits(part);
            std::uint8_t* at = bytes + (word * 64 + half * pixels_per_load) / (wide ? 4 : 8);
            for (int k = 0; k < 8; ++k) {
                const auto m = static_cast<std::uint8_t>(mask >> (8 * k));
                if (m) at[k] = static_cast<std::uint8_t>((at[k] & ~m) | (source & m));
            }
        }
    }
};

}  // namespace

void Screen::fill_region(int x, int y, int border, int colour, int tile) {
    const int w = width();
    if (x < 0 || y < 0 || x >= w || y >= screen_height) return;
    if (pixel(x, y) == border) return;
    // The region is every pixel joined to the start, up, down, left or right, through pixels
    // that are not of the border colour as the screen stood before the fill; it is found
    // first, on rows of bits, and then painted. So a tile that holds the border colour
    // cannot stop the fill early, and an explicit stack keeps large regions safe.
    const bool wide = mode_ == 1;
    ++changes_;
    fill_open_.resize(screen_height);
    fill_region_.resize(screen_height);
    fill_row_ready_.assign(screen_height, 0);
    FloodFill fill{.open = fill_open_,
                   .region = fill_region_,
                   .ready = fill_row_ready_,
                   .stack = fill_stack_,
                   .memory = memory_.data(),
                   .width = w,
                   .border = border,
                   .wide = wide};
    fill.find_region(x, y);
    // Painting: the colour, or the tile's bits where the region lies.
    const std::uint8_t source =
        tile >= 0 ? static_cast<std::uint8_t>(tile)
                  : static_cast<std::uint8_t>(wide ? colour * 0x55 : (colour ? 0xFF : 0x00));
    meter_.spend(fill.paint(memory_.data(), source) * cost::flood_pixel);
}

void Screen::flood_fill(int x, int y, int colour) {
    meter_.spend(cost::call);
    const int c = colour_of(colour);
    fill_region(x, y, c, c, -1);
}

void Screen::flood_fill_tile(int x, int y, std::uint8_t tile) {
    meter_.spend(cost::call);
    fill_region(x, y, colour_of(foreground), 0, tile);
}

int Screen::read_pixel(int x, int y) {
    meter_.spend(cost::point);
    return pixel(x, y);
}

// ---- blocks

Block Screen::capture_block(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int bpp = mode_ == 1 ? 2 : 1;
    // A Block's width in bits and its height are 16-bit numbers: a larger rectangle is cut
    // to what they can hold, from its top left corner.
    const auto span = [](int from, int to, long long most) {
        return static_cast<int>(std::min(static_cast<long long>(to) - from + 1, most));
    };
    const int pixels = span(x1, x2, 0xFFFF / bpp);
    const int height = span(y1, y2, 0xFFFF);
    Block block;
    block.width_bits = static_cast<std::uint16_t>(pixels * bpp);
    block.height = static_cast<std::uint16_t>(height);
    block.rows.assign(block.row_bytes() * block.height, 0);
    meter_.spend(cost::call + static_cast<Micros>(block.rows.size()) * cost::block_byte);
    // Only the part on the screen has pixels to read; the rest stays 0.
    const auto on_screen = [](int from, long long edge, int count) {
        return static_cast<int>(std::clamp(edge - from, 0LL, static_cast<long long>(count)));
    };
    const int first_i = on_screen(x1, 0, pixels);
    const int last_i = on_screen(x1, width(), pixels);
    const int first_r = on_screen(y1, 0, height);
    const int last_r = on_screen(y1, screen_height, height);
    for (int r = first_r; r < last_r; ++r) {
        std::uint8_t* row = block.rows.data() + block.row_bytes() * static_cast<std::size_t>(r);
        for (int i = first_i; i < last_i; ++i) {
            const int v = std::max(0, pixel(x1 + i, y1 + r));
            const int bit = i * bpp;
            row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bpp - bit % 8));
        }
    }
    return block;
}

void Screen::place_block(int x, int y, const Block& block, Placement how) {
    meter_.spend(cost::call + static_cast<Micros>(block.rows.size()) * cost::block_byte);
    const int bpp = mode_ == 1 ? 2 : 1;
    const int pixels = block.width_bits / bpp;
    const std::size_t row_bytes = block.row_bytes();
    if (block.rows.size() < row_bytes * block.height) return;
    const int mask = (1 << bpp) - 1;
    // Wide sums: the corner may lie anywhere.
    if (x >= 0 && y >= 0 && static_cast<long long>(x) + pixels <= width() &&
        static_cast<long long>(y) + block.height <= screen_height) {
        place_rows(x, y, block, how, pixels * bpp);
        return;
    }
    for (int r = 0; r < block.height; ++r) {
        const long long py = static_cast<long long>(y) + r;
        if (py < 0 || py >= screen_height) continue;
        const std::uint8_t* row = block.rows.data() + row_bytes * static_cast<std::size_t>(r);
        for (int i = 0; i < pixels; ++i) {
            const long long px = static_cast<long long>(x) + i;
            if (px < 0 || px >= width()) continue;
            const int bit = i * bpp;
            const int v = (row[bit / 8] >> (8 - bpp - bit % 8)) & mask;
            const int old = pixel(static_cast<int>(px), static_cast<int>(py));
            const int c = how == PLACE_COPY ? v : how == PLACE_OR ? (old | v) : (old ^ v);
            set_pixel(static_cast<int>(px), static_cast<int>(py), c);
        }
    }
}

void Screen::place_rows(int x, int y, const Block& block, Placement how, int bits) {
    // The block lies wholly on the screen: its rows are shifted into the display bytes.
    const int bpp = mode_ == 1 ? 2 : 1;
    const int dst_bit = x * bpp;
    const int shift = dst_bit % 8;
    const std::size_t row_bytes = block.row_bytes();
    const int used_bytes = (bits + 7) / 8;
    ++changes_;
    const auto apply = [how](std::uint8_t& dst, std::uint8_t v, std::uint8_t m) {
        v &= m;
        if (how == PLACE_COPY)
            dst = static_cast<std::uint8_t>((dst & ~m) | v);
        else if (how == PLACE_OR)
            dst = static_cast<std::uint8_t>(dst | v);
        else
            dst = static_cast<std::uint8_t>(dst ^ v);
    };
    for (int r = 0; r < block.height; ++r) {
        const std::uint8_t* src = block.rows.data() + row_bytes * static_cast<std::size_t>(r);
        std::uint8_t* dst = memory_.data() + display_row_offset(y + r) + dst_bit / 8;
        for (int i = 0; i < used_bytes; ++i) {
            const int left = bits - 8 * i;
            const std::uint8_t m = left >= 8 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - left));
            const std::uint8_t b = src[i];
            apply(dst[i], static_cast<std::uint8_t>(b >> shift),
                  static_cast<std::uint8_t>(m >> shift));
            if (shift != 0) {
                const auto lo_mask = static_cast<std::uint8_t>(m << (8 - shift));
                if (lo_mask != 0)
                    apply(dst[i + 1], static_cast<std::uint8_t>(b << (8 - shift)), lo_mask);
            }
        }
    }
}

PictureError Screen::load_picture(std::string_view name) {
    meter_.spend(cost::picture);
    const auto path = data_file_path(data_folder_, name);
    if (!path) return PictureError::missing;
    DisplayMemory loaded;
    const PictureError result = read_picture_file(*path, loaded);
    if (result == PictureError::none) {
        ++changes_;
        memory_ = loaded;
    }
    return result;
}

}  // namespace ondefica
