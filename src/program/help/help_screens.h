// The entry of the instructions (option 8).
#pragma once

#include "program/app/program_state.h"

namespace ondefica {

// Option 8: the instructions.
void help_start(App& app);

}  // namespace ondefica
