// The committed map pictures, read as the program reads them: every place that stands on
// land blinks on land, the lakes' points lie on water, each locator blink leaves the map as
// it was, and the world map's top-left corner (the inside of the place search's target) is
// background.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "machine/cp860.h"
#include "machine/emulated_time.h"
#include "machine/picture.h"
#include "machine/screen.h"
#include "program/tables/place_catalogue.h"

namespace ondefica {
namespace {

// Colours of the continent pictures (mode 1): land is white, lakes are cyan; on the
// world map (mode 2) land is 1 and all water 0.
constexpr int land_colour = 3;
constexpr int lake_colour = 1;

std::string maps_dir() {
    return std::string(ONDEFICA_SOURCE_DIR) + "/content/maps/";
}

int mode1_pixel(const DisplayMemory& memory, int x, int y) {
    const std::uint8_t byte = memory[display_row_offset(y) + static_cast<std::size_t>(x / 4)];
    return (byte >> (6 - 2 * (x % 4))) & 3;
}

int mode2_pixel(const DisplayMemory& memory, int x, int y) {
    const std::uint8_t byte = memory[display_row_offset(y) + static_cast<std::size_t>(x / 8)];
    return (byte >> (7 - x % 8)) & 1;
}

// The surface column of the table of real places, by catalogue row (1..96).
std::map<int, std::string> surfaces_by_row() {
    std::ifstream in(maps_dir() + "places.tsv");
    std::map<int, std::string> out;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
        if (cols.size() < 5 || cols[0].empty() || cols[0][0] == 'm') continue;
        const int row = std::stoi(cols[0]);
        EXPECT_EQ(utf8_to_cp860(cols[1]).bytes, std::string(place_catalogue.at(row - 1).name))
            << "row " << row << " of the table names another place";
        out[row] = cols[4];
    }
    return out;
}

class MapPictures : public ::testing::Test {
  protected:
    static std::map<std::string, DisplayMemory> pictures;

    static void SetUpTestSuite() {
        for (const char* name :
             {"MUNDO.PIC", "EUROPA.PIC", "AFRICA.PIC", "AMERNOR.PIC", "AMERSUL.PIC", "ASIA.PIC"}) {
            DisplayMemory memory{};
            ASSERT_EQ(read_picture_file(maps_dir() + name, memory), PictureError::none) << name;
            pictures[name] = memory;
        }
    }
};

std::map<std::string, DisplayMemory> MapPictures::pictures;

TEST_F(MapPictures, PlacesOnLandBlinkOnLand) {
    const auto surfaces = surfaces_by_row();
    ASSERT_EQ(surfaces.size(), 96u);
    int checked = 0;
    for (int row = 1; row <= place_count; ++row) {
        const PlaceRecord& place = place_catalogue[row - 1];
        const std::string& surface = surfaces.at(row);
        if (surface == "sea" || surface == "lake") continue;
        const DisplayMemory& map = pictures.at(std::string(continent_picture(place.continent)));
        EXPECT_EQ(mode1_pixel(map, place.map_x, place.map_y), land_colour)
            << "row " << row << " at (" << place.map_x << ", " << place.map_y << ")";
        // The locator redraws its marker in the colour of the pixel left of the point.
        EXPECT_EQ(mode1_pixel(map, place.map_x - 1, place.map_y), land_colour)
            << "left of row " << row << " at (" << place.map_x << ", " << place.map_y << ")";
        ++checked;
    }
    EXPECT_GT(checked, 80);
}

// The locator draws its circle in colour 2 and then again in the colour of the pixel left
// of the point: the map must come back as it was, with no ring left round the point.
// Where the table puts two points so close that each one's circle crosses the other's
// middle, the map cannot be one colour under both.
TEST_F(MapPictures, LocatorBlinkLeavesNoRing) {
    const std::map<int, std::string> rings_left = {
        {16,
         "the Dead Sea's point lies 2 pixels below the Wailing Wall's: its circle runs "
         "through the Wailing Wall's point, which is land"},
        {75,
         "the Wailing Wall's circle runs through the Dead Sea's point, 2 pixels below it, "
         "which is water"},
    };
    int clean = 0;
    for (int row = 1; row <= place_count; ++row) {
        const PlaceRecord& place = place_catalogue[row - 1];
        const std::string picture(continent_picture(place.continent));
        CountingMeter meter;
        Screen screen(meter, maps_dir());
        screen.set_screen_mode(1);
        ASSERT_EQ(screen.load_picture(picture), PictureError::none) << picture;
        const DisplayMemory before = screen.memory();
        screen.draw_circle(place.map_x, place.map_y, 2, 2);
        screen.draw_circle(place.map_x, place.map_y, 2,
                           screen.read_pixel(place.map_x - 1, place.map_y));
        std::string changed;
        for (int y = place.map_y - 3; y <= place.map_y + 3; ++y)
            for (int x = place.map_x - 3; x <= place.map_x + 3; ++x)
                if (screen.pixel(x, y) != mode1_pixel(before, x, y))
                    changed += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        const auto listed = rings_left.find(row);
        if (listed == rings_left.end()) {
            EXPECT_EQ(screen.memory(), before)
                << "row " << row << " on " << picture << " leaves a ring at" << changed;
            clean += changed.empty() ? 1 : 0;
        } else {
            // Listed because its ring cannot go: a ring that went means the list is stale.
            EXPECT_FALSE(changed.empty())
                << "row " << row << " no longer leaves a ring (" << listed->second << ")";
        }
    }
    EXPECT_EQ(clean, place_count - static_cast<int>(rings_left.size()));
}

TEST_F(MapPictures, LakePointsLieOnWater) {
    const auto surfaces = surfaces_by_row();
    int lakes = 0;
    for (int row = 1; row <= place_count; ++row) {
        if (surfaces.at(row) != "lake") continue;
        const PlaceRecord& place = place_catalogue[row - 1];
        const DisplayMemory& map = pictures.at(std::string(continent_picture(place.continent)));
        EXPECT_EQ(mode1_pixel(map, place.map_x, place.map_y), lake_colour) << "row " << row;
        EXPECT_EQ(mode1_pixel(map, place.map_x - 1, place.map_y), lake_colour)
            << "left of row " << row;
        ++lakes;
    }
    // The Dead Sea and Lake Baikal.
    EXPECT_EQ(lakes, 2);
    EXPECT_EQ(place_catalogue[15].name, "O MAR MORTO"_cp);
    EXPECT_EQ(surfaces.at(16), "lake");
    EXPECT_EQ(place_catalogue[16].name, "O LAGO BAICAL"_cp);
    EXPECT_EQ(surfaces.at(17), "lake");
}

TEST_F(MapPictures, WorldMapCornerIsBackground) {
    const DisplayMemory& world = pictures.at("MUNDO.PIC");
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 20; ++x)
            EXPECT_EQ(mode2_pixel(world, x, y), 0) << "(" << x << ", " << y << ")";
}

TEST_F(MapPictures, WorldMapShowsLandAndSea) {
    // A few points well inside continents and oceans, through the catalogue: the Sahara
    // and Everest are land.
    const DisplayMemory& world = pictures.at("MUNDO.PIC");
    const PlaceRecord& sahara = place_catalogue[13];
    const PlaceRecord& everest = place_catalogue[0];
    EXPECT_EQ(mode2_pixel(world, 2 * sahara.world_x, sahara.world_y), 1);
    EXPECT_EQ(mode2_pixel(world, 2 * everest.world_x, everest.world_y), 1);
    int lit = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) lit += mode2_pixel(world, x, y);
    // Land is about three tenths of the picture: neither empty nor flooded.
    EXPECT_GT(lit, 640 * 200 / 5);
    EXPECT_LT(lit, 640 * 200 / 2);
}

}  // namespace
}  // namespace ondefica
