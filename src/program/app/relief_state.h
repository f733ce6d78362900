// State of the relief chart screen.
#pragma once

#include <string>

namespace ondefica {

struct ReliefState {
    int chart_number = 1;
    std::string ticker_text;
    int name_row = 3;
    int marker_width = 8;
    // A line for the chart screen to show for a moment (the world map could not be read).
    std::string message;
};

}  // namespace ondefica
