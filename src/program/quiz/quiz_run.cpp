// The questionnaire's run: questions drawn by chance, the answer pointer, the verdicts,
// the one-second timer of a run with a time limit, and the results.
#include "program/quiz/quiz_run.h"
#include "machine/cp860.h"
#include "program/menu/menu_screens.h"
#include "program/quiz/quiz_rules.h"
#include "program/quiz/quiz_screens.h"

namespace ondefica {

namespace {

// Passes of the pause after a verdict, each reading one key.
constexpr int pause_passes = 1500;

void write_counters(App& app) {
    Screen& s = app.screen;
    s.locate(5, 10);
    s.print_text("CERTAS:"_cp, same_line);
    s.print_number(app.quiz.right_count, end_line);
    s.locate(5, 30);
    s.print_text("ERRADAS:"_cp, same_line);
    s.print_number(app.quiz.wrong_count, end_line);
}

void write_time_left(App& app, int seconds) {
    app.screen.locate(5, 67);
    app.screen.print_text("TEMPO:"_cp, same_line);
    app.screen.print_number(seconds, end_line);
}

int pointer_row(const QuizState& q) {
    return 10 + 2 * q.answer_pointer;
}

void erase_pointer(App& app) {
    app.screen.locate(pointer_row(app.quiz), 10);
    app.screen.print_spaces(3);
}

void draw_pointer(App& app) {
    app.screen.locate(pointer_row(app.quiz), 10);
    app.screen.print_text("»»»"_cp, same_line);
}

void answer_traps(Devices& d, bool on) {
    for (const int e : {event_up, event_down}) {
        if (on)
            d.key_trap_on(e);
        else
            d.key_trap_off(e);
    }
}

// One move of the pointer; the answer wait switches the events on again at its next pass.
void move_pointer(App& app, bool up) {
    answer_traps(app.dev, false);
    erase_pointer(app);
    app.check_point();
    app.quiz.answer_pointer = pointer_after(app.quiz.answer_pointer, up);
    draw_pointer(app);
}

void pointer_up(App& app) {
    move_pointer(app, true);
}
void pointer_down(App& app) {
    move_pointer(app, false);
}

// The answer under the pointer is judged against the right one, byte for byte; after the
// pause the next question comes.
[[noreturn]] void judge_answer(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    QuizState& q = app.quiz;
    app.check_point();
    d.read_record(q.question_record + 1);
    app.check_point();
    s.locate(19, 10);
    if (d.record() == q.answer_texts[static_cast<std::size_t>(q.answer_pointer)]) {
        s.print_text("CERTO !"_cp, end_line);
        d.play_tone(1000, 2);
        ++q.right_count;
    } else {
        s.print_text("ERRADO, A RESPOSTA CERTA ERA: "_cp, same_line);
        s.print_text(std::string_view(d.record()).substr(0, 32), end_line);
        d.play_tone(100, 2);
        ++q.wrong_count;
    }
    app.check_point();
    if (q.timed == 0) --q.question_count;
    app.check_point();
    write_counters(app);
    app.check_point();
    if (q.timed == 0 && q.question_count == 0) go_to(show_results);
    app.check_point();
    q.answer_pointer = 1;
    answer_traps(d, false);
    d.timer_trap_off();
    // The pause does not count against the limit; keys typed meanwhile are dropped.
    for (int pass = 0; pass < pause_passes; ++pass) {
        app.check_point();
        if (d.poll_key() == "\x1b") go_to(menu_reentry);
    }
    app.check_point();
    if (q.timed == 1) d.timer_trap_on();
    q.first_question_done = 1;
    app.check_point();
    s.fill_box(11, 45, 627, 158, 0);
    app.check_point();
    answer_traps(d, true);
    go_to(draw_question);
}

// While an answer is awaited: the answers' rows, the wheel along the ring, Esc.
std::optional<PointerTarget> answer_pointer(const App& app, int x, int y) {
    return answer_target(app.quiz.answer_pointer, x, y);
}
constexpr PointerOffer answer_offer{answer_pointer, true, true};

}  // namespace

void draw_question(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    QuizState& q = app.quiz;
    // A question already asked is drawn again, each time from a new seed, while some are
    // left; once all 80 are used the next draw ends the run.
    for (;;) {
        app.check_point();
        d.seed_random(d.seconds_since_midnight());
        app.check_point();
        q.question_record = question_record_from(d.random_unit());
        app.check_point();
        if (!q.used_questions[static_cast<std::size_t>(q.question_record)] ||
            q.questions_drawn >= questions_in_file)
            break;
    }
    app.check_point();
    q.used_questions[static_cast<std::size_t>(q.question_record)] = true;
    ++q.questions_drawn;
    app.check_point();
    if (q.questions_drawn > questions_in_file) {
        q.end_message = "TERMINARAM AS PERGUNTAS"_cp;
        go_to(show_results);
    }
    app.check_point();
    q.answer_offsets = draw_answer_offsets([&d] { return d.random_unit(); });
    app.check_point();
    for (std::size_t slot = 1; slot <= 3; ++slot) {
        d.read_record(q.question_record + q.answer_offsets[slot]);
        q.answer_texts[slot] = d.record();
    }
    d.read_record(q.question_record);
    app.check_point();
    if (q.first_question_done == 0) {
        write_counters(app);
        if (q.timed == 1) write_time_left(app, q.time_limit);
    }
    app.check_point();
    s.locate(9, 10);
    s.print_text(d.record(), end_line);
    for (std::size_t slot = 1; slot <= 3; ++slot) {
        app.check_point();
        s.locate(10 + 2 * static_cast<int>(slot), 15);
        s.print_text(q.answer_texts[slot], end_line);
    }
    app.check_point();
    // The time runs from the moment the first question is on screen.
    if (q.timed == 1 && q.first_question_done == 0) {
        q.elapsed_seconds = -1;
        d.timer_trap_on();
    }
    if (q.timed == 0) d.timer_trap_off();
    app.check_point();
    draw_pointer(app);
    app.check_point();
    d.arm_key_trap(event_up, [&app] { pointer_up(app); });
    d.arm_key_trap(event_down, [&app] { pointer_down(app); });
    answer_traps(d, true);
    app.pointer_offer = &answer_offer;
    for (;;) {
        app.check_point();
        answer_traps(d, true);
        const std::string key = d.poll_key();
        if (key == "\r") {
            app.pointer_offer = nullptr;
            judge_answer(app);
        }
        if (key == "\x1b") go_to(menu_reentry);
    }
}

void quiz_timer_tick(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    QuizState& q = app.quiz;
    answer_traps(d, false);
    // Whatever the tick interrupted goes on writing at its own place.
    q.saved_column = s.cursor_column();
    q.saved_row = s.cursor_row();
    ++q.elapsed_seconds;
    const int left = q.time_limit - q.elapsed_seconds;
    write_time_left(app, left);
    s.locate(q.saved_row, q.saved_column);
    if (left < 11) d.play_tone(1000, 0.5);
    if (left == 0) {
        d.beep();
        d.beep();
        s.locate(5, 5);
        s.print_spaces(19);
        s.print_text("* TERMINOU O TEMPO *"_cp, same_line);
        s.print_spaces(5);
        go_to(show_results);
    }
    answer_traps(d, true);
}

void show_results(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    QuizState& q = app.quiz;
    // From here on every key, a cursor key too, is just a key.
    d.timer_trap_off();
    answer_traps(d, false);
    app.check_point();
    s.locate(23, 21);
    s.print_text("PRIMA UMA TECLA PARA VER OS RESULTADOS"_cp, end_line);
    d.beep();
    app.check_point();
    if (!q.end_message.empty()) {
        s.locate(13, 28);
        s.print_text(q.end_message, end_line);
    }
    wait_key_or_menu(app, &any_key_offer);
    app.check_point();
    s.fill_box(11, 25, 627, 158, 0);
    app.check_point();
    s.locate(23, 18);
    s.print_spaces(5);
    s.print_text("PRIMA UMA TECLA PARA VOLTAR AO MENU "_cp, end_line);
    app.check_point();
    s.locate(6, 32);
    s.print_text("RESULTADOS FINAIS"_cp, end_line);
    s.plot_point(245, 48);
    s.draw_path("R138");
    app.check_point();
    s.locate(10, 30);
    s.print_text("TOTAL DE PERGUNTAS:"_cp, same_line);
    s.print_number(q.right_count + q.wrong_count, end_line);
    app.check_point();
    s.locate(12, 30);
    s.print_text("Nº DE RESP. CERTAS:"_cp, same_line);
    s.print_number(q.right_count, end_line);
    app.check_point();
    s.locate(14, 29);
    s.print_text("Nº DE RESP. ERRADAS:"_cp, same_line);
    s.print_number(q.wrong_count, end_line);
    app.check_point();
    q.percentage = result_percentage(q.right_count, q.wrong_count);
    app.check_point();
    s.locate(16, 27);
    s.print_text("PERCENTAGEM DE ACERTO:"_cp, same_line);
    s.print_number(q.percentage, same_line);
    s.print_text("%", end_line);
    app.pointer_offer = &any_key_offer;
    for (;;) {
        app.check_point();
        if (!d.poll_key().empty()) go_to(menu_reentry);
    }
}

}  // namespace ondefica
