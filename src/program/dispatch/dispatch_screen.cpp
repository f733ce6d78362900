/*
 * Builds the names, strips and icons kept in the program state, then turns the menu's choice into
 * the next screen. start_up does the preparation and moves on to the title; dispatch reads
 * menu_choice and leaves through go_to. Since go_to throws, nothing after it runs, so dispatch
 * needs no else branches. closing_curtain is option 9's way out: it blackens the screen and ends
 * the program.
 */
#include "program/dispatch/dispatch_screens.h"

#include "machine/cp860.h"
#include "program/help/help_screens.h"
#include "program/menu/menu_screens.h"
#include "program/quiz/quiz_screens.h"
#include "program/relief/relief_screens.h"
#include "program/search/search_screens.h"
#include "program/tables/captions.h"
#include "program/tables/icon_layout.h"
#include "program/topics/topics_screens.h"

namespace ondefica {

namespace {

constexpr std::array<std::string_view, 9> option_names = {
    "LOCAIS NATURAIS"_cp, "TESOUROS DA ARTE"_cp, "GRANDES MONUMENTOS"_cp,
    "LOCAIS CELEBRES"_cp, "PESQUISAR LOCAL"_cp,  "RELEVOS TERRESTRES"_cp,
    "QUESTIONARIO"_cp,    "INSTRUCOES"_cp,       "SISTEMA OPERATIVO"_cp};

}  // namespace

void prepare_program(App& app) {
    Screen& s = app.screen;
    ProgramState& st = app.state;
    s.clear_screen();
    app.dev.arm_error_trap([&app] { printer_fault_handler(app); });
    // Option k sits in slot k, as menu_choice counts from 1; slot 0 stays empty.
    for (std::size_t k = 0; k < option_names.size(); ++k) st.menu_names[k + 1] = option_names[k];

    s.set_screen_mode(2);
    s.print_text(command_strip_text, end_line);
    s.print_text(" Usar ↑ ↓ do teclado numérico"_cp, end_line);
    // Both corners count, so 0..400 by 0..6 gives 401x7. The capture must come before the change
    // to mode 1.
    st.command_strip = s.capture_block(0, 0, 400, 6);
    st.hint_strip = s.capture_block(0, 8, 238, 16);

    s.set_screen_mode(1);
    const PictureError icons = s.load_picture("ICONES.PIC");
    // A failed load does not stop start-up: the problem waits in menu_message and the icon blocks
    // are captured all the same.
    if (icons != PictureError::none) st.menu_message = file_problem("ICONES.PIC", icons);
    for (std::size_t k = 0; k < icon_rects.size(); ++k) {
        const IconRect& r = icon_rects[k];
        st.menu_icons[k + 1] = s.capture_block(r.left, r.top, r.right, r.bottom);
    }
}

void start_up(App& app) {
    prepare_program(app);
    go_to(title_start);
}

void dispatch(App& app) {
    ProgramState& st = app.state;
    const int choice = st.menu_choice;
    if (choice > 0 && choice < 5) {
        app.screen.set_screen_mode(2);
        app.topics.selection = TopicSelection{};
        go_to(chooser_start);
    }
    if (choice == 5) go_to(search_start);
    if (choice == 6) {
        app.relief.chart_number = 1;
        go_to(show_chart_screen);
    }
    if (choice == 7) go_to(quiz_start);
    if (choice == 8) go_to(help_start);
    if (choice == 9) go_to(closing_curtain);
    go_to(menu_reentry);
}

void closing_curtain(App& app) {
    // The lines cover columns 0..164 and 320..156, so they cross before the loop ends and leave no
    // gap.
    int curtain_left = 0;
    int curtain_right = 320;
    do {
        app.check_point();
        app.screen.draw_line(curtain_left, 0, curtain_left, 200, 0);
        app.screen.draw_line(curtain_right, 0, curtain_right, 200, 0);
        ++curtain_left;
        --curtain_right;
    } while (curtain_left < 165);
    app.dev.exit_to_system();
}

}  // namespace ondefica
