// The built-in catalogue of the 96 places that the topic texts describe.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace ondefica {

// One place: its display name (code page 860), its point on the world map (x in units
// of two pixels of the 640-pixel picture), its continent picture and its point there.
struct PlaceRecord {
    std::string_view name;
    int world_x;
    int world_y;
    int continent;  // 1 Europe, 2 Africa, 3 North America, 4 South America, 5 Asia
    int map_x;
    int map_y;
};

inline constexpr int places_per_category = 24;
inline constexpr int place_count = 96;

// All 96 rows in catalogue order: categories 1 to 4, 24 rows each.
extern const std::array<PlaceRecord, place_count> place_catalogue;

// The 24 rows of category 1..4, entry k at index k - 1.
std::span<const PlaceRecord, places_per_category> category_rows(int category);

// The continent picture of a continent code 1..5 ("" for any other code).
std::string_view continent_picture(int continent);

}  // namespace ondefica
