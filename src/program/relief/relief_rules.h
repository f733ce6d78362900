// The relief screen's rules as pure functions: bar lengths, caption columns, the ticker,
// the ring of charts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "program/app/pointing.h"
#include "program/tables/relief_charts.h"

namespace ondefica {

// Pixels of a bar: value / scale_max of 396, rounded to the nearest pixel.
int bar_length(int value, int scale_max);
// Column of "- measure -": 11 - L/2 rounded (L the measure's length), halves up.
int measure_caption_column(std::string_view caption);
// Column of the unit: 50 - L/2, the half of an odd length dropped.
int unit_caption_column(std::string_view caption);
// Ten blanks, then " k)NAME  " for each slot with a name.
std::string build_ticker(const ReliefChart& chart);
// The chart after `chart` going down (or up), in the ring 1..6.
int next_chart(int chart, bool down);

// Where the chart screen writes the chart titles (title k at row 17 + k, column 7, in the
// chart list frame (8,126)-(176,194)) and puts the command strip.
inline constexpr int chart_title_row = 17;
inline constexpr int chart_title_column = 7;
inline constexpr int chart_list_left = 8, chart_list_right = 176;
inline constexpr int command_strip_x = 208, command_strip_y = 185;
inline constexpr int command_frame_top = 182, command_frame_bottom = 194;

// What a press at display pixel (x, y) of the waiting chart screen chooses: a chart title
// (the up or down presses that bring that chart the shorter way round, and Enter for its
// map after a double click), or a command of the strip, L or Esc.
std::optional<PointerTarget> chart_target(int chart, int x, int y);

}  // namespace ondefica
