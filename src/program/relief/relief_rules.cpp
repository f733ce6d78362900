/*
 * Works out the relief screen's numbers and strings from arguments and constant tables alone,
 * without drawing or changing shared state. Values become bar pixels, captions become start
 * columns and a chart becomes one line of ticker text. A press becomes key strokes, counted along
 * the same ring of charts that next_chart walks.
 */
#include "program/relief/relief_rules.h"

#include <cmath>

#include "machine/screen.h"
#include "program/tables/captions.h"

namespace ondefica {

// Dividing as double keeps the fraction: 30 of 60 gives 198 pixels. scale_max must not be zero.
int bar_length(int value, int scale_max) {
    return static_cast<int>(std::lround(static_cast<double>(value) / scale_max * 396.0));
}

int measure_caption_column(std::string_view caption) {
    return static_cast<int>(std::lround(11.0 - static_cast<double>(caption.size()) / 2.0));
}

int unit_caption_column(std::string_view caption) {
    // 50 - L/2, with the half of an odd length dropped: "MILHARES DE Km²" starts at 43.
    return 50 - static_cast<int>(caption.size()) / 2;
}

std::string build_ticker(const ReliefChart& chart) {
    std::string ticker(10, ' ');
    for (int k = 1; k <= relief_slots; ++k) {
        const ReliefEntry& e = chart.entries[static_cast<std::size_t>(k - 1)];
        if (e.name.empty()) continue;
        ticker += Screen::number_text(k) + ")" + std::string(e.name) + "  ";
    }
    return ticker;
}

int next_chart(int chart, bool down) {
    if (down) return chart < relief_chart_count ? chart + 1 : 1;
    return chart > 1 ? chart - 1 : relief_chart_count;
}

std::optional<PointerTarget> chart_target(int chart, int x, int y) {
    if (x >= command_strip_x) {
        if (y <= command_frame_top || y >= command_frame_bottom) return std::nullopt;
        const std::optional<KeyPress> key =
            command_at(command_strip_text, (x - command_strip_x) / 8);
        if (!key) return std::nullopt;
        return PointerTarget{{}, *key};
    }
    // Text rows are 8 pixels high and count from 1: y = 144 is row 19, title 2.
    const int k = y / 8 + 1 - chart_title_row;
    if (x <= chart_list_left || x >= chart_list_right || k < 1 || k > relief_chart_count)
        return std::nullopt;
    // Adding the count keeps the remainder from going negative: from chart 5 of 6 to title 2, (2 -
    // 5 + 6) % 6 = 3. A tie goes down.
    const int ahead = (k - chart + relief_chart_count) % relief_chart_count;
    PointerTarget t;
    if (ahead * 2 <= relief_chart_count)
        t.moves.assign(static_cast<std::size_t>(ahead), key_down);
    else
        t.moves.assign(static_cast<std::size_t>(relief_chart_count - ahead), key_up);
    t.double_enters = true;
    return t;
}

}  // namespace ondefica
