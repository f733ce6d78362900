// The entries of the topic screens (options 1 to 4).
#pragma once

#include "program/app/program_state.h"

namespace ondefica {

void chooser_start(App& app);
void viewer_start(App& app);
void viewer_key_loop(App& app);
void locator_start(App& app);
void printing_start(App& app);
// The program's single error handler: a printer that is not ready.
void printer_fault_handler(App& app);

}  // namespace ondefica
