// The entry of the questionnaire (option 7).
#pragma once

#include "program/app/program_state.h"

namespace ondefica {

// Option 7: the questionnaire.
void quiz_start(App& app);

}  // namespace ondefica
