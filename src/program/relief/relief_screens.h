// The entry of the relief charts (option 6).
#pragma once

#include "program/app/program_state.h"

namespace ondefica {

// Option 6: the relief charts.
void show_chart_screen(App& app);

}  // namespace ondefica
