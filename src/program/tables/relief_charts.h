// The six built-in relief charts: deserts, mountains, islands, lakes, rivers, trenches.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace ondefica {

// One bar of a chart; an empty name marks a slot that holds no entry.
struct ReliefEntry {
    std::string_view name;
    int value;
};

// The text cell of the world map that carries an entry's number; row 0: no marker.
struct MarkerCell {
    int row;
    int column;
};

inline constexpr int relief_chart_count = 6;
inline constexpr int relief_slots = 10;
inline constexpr int definition_lines = 6;

// Everything one chart shows; all texts are code page 860.
struct ReliefChart {
    std::string_view title;
    int scale_max;
    std::string_view measure_caption;
    std::string_view unit_caption;
    std::array<ReliefEntry, relief_slots> entries;
    std::string_view scale_caption;
    std::span<const std::string_view, definition_lines> definition;
    std::array<MarkerCell, relief_slots> markers;
};

// The six definition texts, six lines of at most 54 characters each.
extern const std::array<std::array<std::string_view, definition_lines>, relief_chart_count>
    relief_definitions;

// The charts, chart n at index n - 1.
extern const std::array<ReliefChart, relief_chart_count> relief_charts;

}  // namespace ondefica
