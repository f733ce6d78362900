// The questionnaire's steps after its setup: the question loop, the timer and the results.
#pragma once

#include "program/app/program_state.h"

namespace ondefica {

// Draws a question not yet asked in this run and waits for its answer.
void draw_question(App& app);
// The one-second timer of a run with a time limit.
void quiz_timer_tick(App& app);
// The end of a run: a prompt, then the results screen.
void show_results(App& app);

}  // namespace ondefica
