// The map tool's copy of the built-in tables is the one the build writes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tables_json.h"

namespace ondefica {
namespace {

TEST(MapTables, TheCommittedCopyIsTheBuildsOwn) {
    const std::string path = std::string(ONDEFICA_SOURCE_DIR) + "/content/maps/tables.json";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), tables_json())
        << "content/maps/tables.json differs from the built-in tables; write it again with "
           "export_tables";
}

TEST(MapTables, TheCopyHoldsEveryRowAndChart) {
    const std::string json = tables_json();
    // Names in UTF-8, first and last rows of the catalogue, a chart's marker cell.
    EXPECT_NE(json.find("\"name\": \"O MONTE EVERESTE\""), std::string::npos);
    EXPECT_NE(json.find("\"name\": \"O LOCH NESS\""), std::string::npos);
    EXPECT_NE(
        json.find(
            "\"name\": \"TONGA\",\n          \"marker_row\": 17,\n          \"marker_column\": 80"),
        std::string::npos);
}

}  // namespace
}  // namespace ondefica
