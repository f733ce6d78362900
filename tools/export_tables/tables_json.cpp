/*
 * Turns the built-in place table and relief charts into one JSON text, building an array for each
 * and joining them under two keys, with names converted from code page 860 to UTF-8.
 */
#include "tables_json.h"

#include <nlohmann/json.hpp>

#include "machine/cp860.h"
#include "program/tables/place_catalogue.h"
#include "program/tables/relief_charts.h"

namespace ondefica {

std::string tables_json() {
    // The ordered kind keeps keys as inserted, where plain json would sort them; the test compares
    // the whole text, so key order matters.
    nlohmann::ordered_json catalogue = nlohmann::ordered_json::array();
    for (const PlaceRecord& place : place_catalogue) {
        catalogue.push_back({{"name", cp860_to_utf8(place.name)},
                             {"world_x", place.world_x},
                             {"world_y", place.world_y},
                             {"continent", place.continent},
                             {"map_x", place.map_x},
                             {"map_y", place.map_y}});
    }
    nlohmann::ordered_json charts = nlohmann::ordered_json::array();
    for (const ReliefChart& chart : relief_charts) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        // A slot's name and its marker cell sit in two parallel arrays, joined here by index.
        for (int slot = 0; slot < relief_slots; ++slot) {
            const auto s = static_cast<std::size_t>(slot);
            entries.push_back({{"name", cp860_to_utf8(chart.entries[s].name)},
                               {"marker_row", chart.markers[s].row},
                               {"marker_column", chart.markers[s].column}});
        }
        charts.push_back({{"entries", entries}});
    }
    const nlohmann::ordered_json tables = {{"catalogue", catalogue}, {"charts", charts}};
    return tables.dump(2) + "\n";
}

}  // namespace ondefica
