// The questionnaire's setup: its screen, the introduction, the choice between a time limit
// and a number of questions, and the value of the one chosen.
#include "machine/cp860.h"
#include "program/menu/menu_screens.h"
#include "program/quiz/quiz_rules.h"
#include "program/quiz/quiz_run.h"
#include "program/quiz/quiz_screens.h"
#include "program/tables/quiz_intro.h"

namespace ondefica {

namespace {

void draw_frames(Screen& s) {
    s.draw_box(0, 0, 638, 198, foreground);
    s.draw_box(30, 4, 608, 18, foreground);
    s.draw_box(10, 24, 628, 160, foreground);
    s.draw_box(10, 164, 628, 194, foreground);
    // Fine vertical stripes in the margin between the outer frame and the inner ones.
    s.flood_fill_tile(1, 1, 0x55);
}

void clear_work_area(Screen& s) {
    s.fill_box(11, 25, 627, 158, 0);
}

// Before a run the pointer answers the time-limit question and sets the value.
std::optional<PointerTarget> time_question_pointer(const App&, int x, int y) {
    return time_question_target(x, y);
}
constexpr PointerOffer time_question_offer{time_question_pointer, false, true};

std::optional<PointerTarget> setup_value_pointer(const App& app, int x, int y) {
    return setup_value_target(app.quiz.timed == 1, x, y);
}
constexpr PointerOffer setup_value_offer{setup_value_pointer, true, true};

// A question file that cannot serve a run: its name on the questionnaire screen, then any
// key goes back to the main menu.
[[noreturn]] void question_file_fault(App& app, PictureError error) {
    Screen& s = app.screen;
    app.dev.close_record_file();
    app.check_point();
    clear_work_area(s);
    const std::string message = file_problem(question_file_name, error);
    s.locate(13, 41 - static_cast<int>(message.size()) / 2);
    s.print_text(message, end_line);
    s.locate(23, 23);
    s.print_text("PRIMA UMA TECLA PARA VOLTAR AO MENU"_cp, end_line);
    app.pointer_offer = &any_key_offer;
    for (;;) {
        app.check_point();
        if (!app.dev.poll_key().empty()) go_to(menu_reentry);
    }
}

// Rewrites the value of the run after a press of the up or the down key.
void step_setup_value(App& app, bool up) {
    QuizState& q = app.quiz;
    const bool timed = q.timed == 1;
    int& value = timed ? q.time_limit : q.question_count;
    value = setup_value_after(timed, value, up);
    app.screen.locate(13, setup_value_rule(timed).column);
    app.screen.print_number(value, end_line);
}

// The handlers of the up and down cursor events while the value of a run is chosen.
void setup_value_up(App& app) {
    step_setup_value(app, true);
}
void setup_value_down(App& app) {
    step_setup_value(app, false);
}

// How much of the question file is read: one byte more than it should hold tells a longer
// one.
constexpr auto question_read_limit = static_cast<std::size_t>(question_file_bytes) + 1;

// The check before the introduction: the file must hold exactly 320 records of 62 bytes,
// else the same fault screen; it is left closed either way.
void check_question_file(App& app) {
    Devices& d = app.dev;
    // Opened one byte a record, the record count is the file's size in bytes.
    if (!d.open_record_file(question_file_name, 1, question_read_limit))
        question_file_fault(app, d.record_file_problem());
    const long bytes = d.record_count();
    d.close_record_file();
    if (bytes != question_file_bytes) question_file_fault(app, PictureError::too_short);
}

// Opens the question file on the record channel; on a missing or damaged file it shows
// the fault on the questionnaire screen, waits for a key and goes back to the main menu.
void open_question_file(App& app) {
    Devices& d = app.dev;
    if (!d.open_record_file(question_file_name, question_record_length, question_read_limit))
        question_file_fault(app, d.record_file_problem());
    if (d.record_count() != question_file_records)
        question_file_fault(app, PictureError::too_short);
}

}  // namespace

void quiz_start(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    QuizState& q = app.quiz;

    app.check_point();
    s.set_screen_mode(2);
    draw_frames(s);
    app.check_point();
    q.time_limit = 0;
    q.timed = 0;
    app.check_point();
    s.locate(2, 29);
    s.print_text("Q U E S T I O N Á R I O"_cp, end_line);
    app.check_point();
    check_question_file(app);
    app.check_point();
    s.locate(23, 27);
    s.print_text("PRIMA UMA TECLA PARA COMEÇAR"_cp, end_line);
    app.check_point();
    // Every run starts afresh: no score, no message and all 80 questions available.
    q.question_count = 0;
    q.answer_pointer = 1;
    q.right_count = 0;
    q.wrong_count = 0;
    q.first_question_done = 0;
    q.end_message.clear();
    for (std::size_t k = 1; k < q.used_questions.size(); ++k) q.used_questions[k] = false;
    q.questions_drawn = 0;
    app.check_point();
    for (std::size_t line = 0; line < quiz_intro_text.size(); ++line) {
        s.locate(8 + 2 * static_cast<int>(line), 8);
        s.print_text(quiz_intro_text[line], end_line);
    }
    wait_key_or_menu(app, &any_key_offer);

    app.check_point();
    clear_work_area(s);
    s.locate(8, 6);
    s.print_text("DESEJA TER TEMPO LIMITE (S/N)? _"_cp, same_line);
    s.locate(prompt_row, time_question_column);
    s.print_text(time_question_prompt, end_line);
    app.check_point();
    d.arm_key_trap(event_up, [&app] { setup_value_up(app); });
    d.arm_key_trap(event_down, [&app] { setup_value_down(app); });
    const std::string answer = wait_key_or_menu(app, &time_question_offer);

    app.check_point();
    if (answer == "N" || answer == "n") {
        s.locate(prompt_row, count_value_column);
        s.print_text(count_value_prompt, end_line);
        s.locate(8, 37);
        s.print_text("Não"_cp, end_line);
        s.locate(13, 6);
        s.print_text("QUANTAS PERGUNTAS DESEJA? 10"_cp, end_line);
        q.question_count = setup_value_rule(false).initial;
    } else {
        s.locate(prompt_row, time_value_column);
        s.print_text(time_value_prompt, end_line);
        s.locate(8, 37);
        s.print_text("Sim"_cp, end_line);
        s.locate(13, 6);
        s.print_text("QUANTO? 30  Segundos"_cp, end_line);
        q.time_limit = setup_value_rule(true).initial;
        q.timed = 1;
    }
    app.check_point();
    // Only now, with the mode and its default set, may the value handlers run.
    d.key_trap_on(event_up);
    d.key_trap_on(event_down);
    while (wait_key_or_menu(app, &setup_value_offer) != "\r") {
    }

    app.check_point();
    d.key_trap_off(event_up);
    d.key_trap_off(event_down);
    clear_work_area(s);
    app.check_point();
    if (q.timed == 1) {
        q.elapsed_seconds = -1;
        // Bound now, switched on when the first question is on screen.
        d.arm_timer_trap(1, [&app] { quiz_timer_tick(app); });
    }
    app.check_point();
    s.locate(23, 20);
    s.print_text("   SELECCIONAR RESPOSTA: ↑ ↓ + ENTER   "_cp, end_line);
    app.check_point();
    open_question_file(app);
    go_to(draw_question);
}

}  // namespace ondefica
