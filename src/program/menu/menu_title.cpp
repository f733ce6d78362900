/*
 * Draws the title screen, waits for a key and goes on to the menu. One roller is drawn in a black
 * window, copied below itself and joined to the copy by striped paper; the two halves are then
 * captured and moved apart to open the scroll. The caption is printed under it and read back pixel
 * by pixel to enlarge its title.
 */
#include "program/menu/menu_music.h"
#include "program/menu/menu_screens.h"
#include "program/tables/captions.h"

namespace ondefica {

namespace {

// One end of the roller: a striped knob, the axle and the flange.
void roller_end(Screen& s, int knob_x, int axle_x1, int axle_x2, int flange_x,
                std::string_view flange_path) {
    s.draw_circle(knob_x, 90, 8, foreground);
    s.flood_fill_tile(knob_x, 90, 85);
    s.draw_line(axle_x1, 89, axle_x2, 89, foreground);
    s.draw_line(axle_x1, 91, axle_x2, 91, foreground);
    // The path starts at this point: from x = 135 the left flange covers x 135..139 and y 83..97.
    s.plot_point(flange_x, 85);
    s.draw_path(flange_path);
}

}  // namespace

void title_start(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    app.check_point();
    s.set_screen_mode(2);
    const PictureError map = s.load_picture("MUNDO.PIC");
    if (map != PictureError::none) {
        // A map that fails to load costs only this line on the top text row; the drawing goes on
        // without it.
        s.locate(1, 1);
        s.print_text(file_problem("MUNDO.PIC", map), end_line);
    }
    app.check_point();
    s.fill_box(104, 48, 543, 152, 0);
    s.plot_point(104, 48);
    s.draw_path("R439;D104;L439;U104");
    app.check_point();
    roller_end(s, 122, 131, 135, 135, "D10;R2;U10;NL2;U2;R2;D14;L2;U1");
    app.check_point();
    s.draw_line(140, 86, 504, 86, foreground);
    s.draw_line(140, 94, 504, 94, foreground);
    app.check_point();
    roller_end(s, 522, 509, 514, 508, "D10;L2;U10;NR2;U2;L2;D14;R2;U1");
    app.check_point();
    Block upper = s.capture_block(112, 80, 532, 100);
    // Rows 80 and 100 are still black, so the row the two share is not disturbed. The copy's body
    // lines land on 106 and 114.
    s.place_block(112, 100, upper, PLACE_XOR);
    app.check_point();
    s.draw_line(152, 95, 152, 105, foreground);
    s.draw_line(492, 95, 492, 105, foreground);
    s.flood_fill_tile(162, 98, 85);
    app.check_point();
    // Captured again now that the paper is in: rows 95..100 travel with the upper half, 100..105
    // with the lower.
    upper = s.capture_block(112, 80, 532, 100);
    const Block lower = s.capture_block(112, 100, 532, 120);
    int scroll_top = 80;
    int scroll_bottom = 100;
    // The two halves move apart one row a step; the paper left between them turns white.
    for (;;) {
        app.check_point();
        s.place_block(112, scroll_top, upper, PLACE_OR);
        s.place_block(112, scroll_bottom, lower, PLACE_OR);
        s.draw_line(152, scroll_top + 21, 492, scroll_top + 21, foreground);
        s.draw_line(152, scroll_bottom - 1, 492, scroll_bottom - 1, foreground);
        // Leaving before the XOR that erases them keeps the halves on screen, at rows 50 and 130
        // after 30 moves.
        if (scroll_top < 51) break;
        s.place_block(112, scroll_top, upper, PLACE_XOR);
        s.place_block(112, scroll_bottom, lower, PLACE_XOR);
        --scroll_top;
        ++scroll_bottom;
    }
    app.check_point();
    s.locate(16, 21);
    s.print_text(credit_caption, end_line);
    // Each lit pixel of the title becomes the outline of a 3x4 cell on the paper above.
    for (int y = 120; y <= 126; ++y) {
        for (int x = 224; x <= 309; ++x) {
            app.check_point();
            if (s.read_pixel(x, y) != 0) {
                s.erase_point(3 * x - 478, 4 * y - 400);
                s.draw_path("U3;R2;D3;L2");
            }
        }
    }
    app.check_point();
    app.state.music_phrase = 1;
    s.locate(23, 50);
    s.print_text("Prima uma tecla para continuar", end_line);
    app.pointer_offer = &any_key_offer;
    for (;;) {
        app.check_point();
        // The key is polled before the music, so one typed during the drawing ends the wait with
        // no phrase queued.
        if (!d.poll_key().empty()) break;
        play_background_music(app);
    }
    app.state.menu_window_top = 1;
    app.state.menu_choice = 1;
    go_to(menu_start);
}

}  // namespace ondefica
