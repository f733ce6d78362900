// The relief screen's rules as pure functions: bar lengths, caption columns, the ticker,
// the ring of charts.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace ondefica
