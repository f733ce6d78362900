/*
 * Draws the frame of the instructions in mode 2, then shows four pages of nine lines in a loop
 * with no exit of its own: a key turns the page, and Esc leaves from inside wait_key_or_menu.
 */
#include "machine/cp860.h"
#include "program/help/help_screens.h"
#include "program/menu/menu_screens.h"
#include "program/tables/instruction_pages.h"

namespace ondefica {

void help_start(App& app) {
    Screen& s = app.screen;
    app.check_point();
    s.set_screen_mode(2);
    s.draw_box(0, 0, 639, 198, foreground);
    s.draw_box(58, 4, 580, 18, foreground);
    s.draw_box(8, 22, 632, 194, foreground);
    s.flood_fill_tile(1, 1, 0x55);
    app.check_point();
    s.locate(2, 31);
    s.print_text("I N S T R U Ç Õ E S"_cp, end_line);
    app.check_point();
    app.page_number = 0;
    int next_line = 0;
    for (;;) {
        app.check_point();
        for (int row = 5; row <= 21; row += 2) {
            s.locate(row, 8);
            s.print_text(instruction_page_text[static_cast<std::size_t>(next_line++)], end_line);
        }
        app.check_point();
        ++app.page_number;
        s.locate(23, 31);
        s.print_text("PRIMA UMA TECLA", same_line);
        s.locate(23, 69);
        s.print_text("PÁGINA:"_cp, same_line);
        s.print_number(app.page_number, end_line);
        wait_key_or_menu(app, &any_key_offer);
        app.check_point();
        // Clears pixel rows 25 to 175 only, so the key line on row 23 (from y 176) stays until it
        // is overwritten.
        s.fill_box(15, 25, 625, 175, 0);
        app.check_point();
        if (app.page_number == 4) {
            app.page_number = 0;
            next_line = 0;
        }
    }
}

}  // namespace ondefica
