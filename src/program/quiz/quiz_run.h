// The questionnaire's steps after its setup: the question loop, the timer and the results.
#pragma once

#include "program/app/program_state.h"

namespace ondefica {

// Handlers of the up and down cursor events while the value of a run is chosen.
void setup_value_up(App& app);
void setup_value_down(App& app);

// Opens the question file on the record channel; on a missing or damaged file it shows
// the fault on the questionnaire screen, waits for a key and goes back to the main menu.
void open_question_file(App& app);
// The check before the introduction: the file must hold exactly 320 records of 62 bytes,
// else the same fault screen; it is left closed either way.
void check_question_file(App& app);

// Draws a question not yet asked in this run and waits for its answer.
void draw_question(App& app);
// The one-second timer of a run with a time limit.
void quiz_timer_tick(App& app);
// The end of a run: a prompt, then the results screen.
void show_results(App& app);

}  // namespace ondefica
