/*
 * Draws the main menu in mode 1 and runs it until Enter hands over to dispatch. menu_start builds
 * the banner and keeps it as a block; menu_reentry, where it goes next and where Esc on another
 * screen leads, rebuilds the menu from that block and the state. While its loop polls, the cursor
 * key traps run menu_step, which redraws only what a move changes. The choice and the window live
 * in app.state, so the menu comes back as it was left. The waiting and file message helpers at the
 * end also serve other screens.
 */
#include "machine/cp860.h"
#include "program/dispatch/dispatch_screens.h"
#include "program/menu/menu_rules.h"
#include "program/menu/menu_screens.h"
#include "program/tables/captions.h"

namespace ondefica {

namespace {

void show_up_arrow(Screen& s) {
    s.locate(menu_up_arrow_row, menu_arrow_column);
    s.print_text("\x18", end_line);
}

void show_down_arrow(Screen& s) {
    s.locate(menu_down_arrow_row, menu_arrow_column);
    s.print_text("\x19", end_line);
}

// Puts the option's icon on, or takes it off when called again, and writes the arrows.
void show_menu_marks(App& app) {
    Screen& s = app.screen;
    const ProgramState& st = app.state;
    // XOR with the same icon twice restores what was there, so taking an icon off needs
    // menu_choice unchanged since it was put on.
    s.place_block(45, 108, st.menu_icons[static_cast<std::size_t>(st.menu_choice)], PLACE_XOR);
    switch (menu_arrows(st.menu_choice)) {
        case MenuArrows::down_blank_up:
            show_down_arrow(s);
            s.locate(menu_up_arrow_row, menu_arrow_column);
            s.print_text(" ", end_line);
            break;
        case MenuArrows::down:
            show_down_arrow(s);
            break;
        case MenuArrows::up_and_down:
            show_up_arrow(s);
            show_down_arrow(s);
            break;
        case MenuArrows::blank_down:
            s.locate(menu_down_arrow_row, menu_arrow_column);
            s.print_text(" ", end_line);
            break;
    }
}

// Top edge of the frame for the current state: option 6 in window 3 to 6 gives 3 * 16 + 108 = 156.
int menu_frame_y(const ProgramState& st) {
    return (st.menu_choice - st.menu_window_top) * menu_row_step + menu_frame_top;
}

void draw_menu_window(App& app) {
    Screen& s = app.screen;
    const ProgramState& st = app.state;
    for (int i = st.menu_window_top; i <= st.menu_window_top + 3; ++i) {
        const int row = (i - st.menu_window_top) * 2 + 15;
        s.locate(row, 18);
        // Wipes columns 18 to 36, so no tail of a longer name remains and the arrow in column 37
        // is left alone.
        s.print_spaces(19);
        s.locate(row, 18);
        s.print_text(st.menu_names[static_cast<std::size_t>(i)], end_line);
    }
}

void draw_menu_frame(Screen& s) {
    // The path ends where it began, so the caller's starting point is covered too and takes the
    // path's colour.
    s.draw_path("R149;D14;L149;U14");
    static_assert(menu_frame_width == 149 && menu_frame_height == 14);
}

// erase_point sets the starting corner and leaves colour 0 for the path, which therefore wipes the
// frame. The state must still hold the position the frame was drawn at.
void erase_menu_frame(App& app) {
    app.screen.erase_point(menu_frame_left, menu_frame_y(app.state));
    draw_menu_frame(app.screen);
}

void show_menu_frame(App& app) {
    app.screen.plot_point(menu_frame_left, menu_frame_y(app.state));
    app.screen.draw_path("C2");
    draw_menu_frame(app.screen);
}

// One step of the selection; `down` picks the direction.
void menu_step(App& app, bool down) {
    Devices& d = app.dev;
    ProgramState& st = app.state;
    const int other = down ? event_up : event_down;
    // Keeps a step the other way from starting while the picture and the state are half changed;
    // both ways out turn it on again.
    d.key_trap_off(other);
    const MenuPosition next = menu_move({st.menu_choice, st.menu_window_top}, down);
    // At either end of the list the screen must stay untouched, so this comes before anything is
    // taken off.
    if (next.choice == st.menu_choice) {
        d.key_trap_on(other);
        return;
    }
    // The old icon and frame come off before the state changes, since both are found from it.
    // Going down from option 4 in window 1, the frame is erased at y 156, the window becomes 2,
    // and the frame for option 5 is drawn at y 156 again over scrolled names.
    show_menu_marks(app);
    erase_menu_frame(app);
    const bool scrolls = next.window_top != st.menu_window_top;
    st.menu_choice = next.choice;
    st.menu_window_top = next.window_top;
    // Has to come before the new frame: the blanks reach x 287 and would cut its right edge at x
    // 282.
    if (scrolls) draw_menu_window(app);
    show_menu_marks(app);
    show_menu_frame(app);
    d.key_trap_on(other);
}

void menu_down(App& app) {
    menu_step(app, true);
}
void menu_up(App& app) {
    menu_step(app, false);
}

// While the menu waits: its names and arrows, the wheel; Esc does nothing here.
std::optional<PointerTarget> menu_pointer(const App& app, int x, int y) {
    return menu_target({app.state.menu_choice, app.state.menu_window_top}, x, y);
}
constexpr PointerOffer menu_offer{menu_pointer, true, false};

}  // namespace

void menu_start(App& app) {
    Screen& s = app.screen;
    s.set_screen_mode(1);
    s.draw_box(0, 0, 319, 76, 1);
    s.fill_box(2, 2, 317, 74, 3);
    s.locate(23, 21);
    s.print_text(short_title_caption, end_line);
    // Each lit pixel of the title becomes a 4x5 outlined cell in the banner.
    for (int y = 182; y >= 176; --y) {
        for (int x = 224; x <= 309; ++x) {
            app.check_point();
            if (s.read_pixel(x, y) != 0) {
                // Pixel (224, 182) gives the bottom left corner (29, 57). Cells lie 3 apart
                // across, so neighbours share a side, and 6 apart down, which leaves one row
                // between them.
                s.erase_point(3 * x - 643, 6 * y - 1035);
                s.draw_path("U4;R3;D4;L3");
            }
        }
    }
    s.locate(23, 20);
    s.print_spaces(20);
    // Later entries put the banner back from this block without reading the caption again, so
    // menu_start has to run before menu_reentry.
    app.state.banner_block = s.capture_block(0, 0, 319, 76);
    go_to(menu_reentry);
}

void menu_reentry(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    ProgramState& st = app.state;
    // Esc can lead here from the middle of another screen, so what that screen may have left open
    // or switched on is shut first.
    d.close_record_file();
    d.timer_trap_off();
    s.set_screen_mode(1);
    for (const int e : {event_up, event_left, event_right, event_down}) d.key_trap_off(e);
    s.place_block(0, 0, st.banner_block, PLACE_COPY);
    s.draw_box(0, 78, 319, 198, foreground);
    s.draw_box(8, 86, 311, 190, foreground);
    // The fill starts in the ring between the two frames, which must both be drawn already to hold
    // it in.
    s.flood_fill_tile(1, 81, 0x55);
    s.draw_box(43, 106, 98, 170, 1);
    // Lies over the bottom lines of both frames, so it follows the fill that those lines bound.
    s.place_block(97, 190, st.hint_strip, PLACE_COPY);
    show_menu_marks(app);
    draw_menu_window(app);
    show_menu_frame(app);
    // Shown once, then emptied, so that a later return has a clear line. 36 characters from column
    // 3 end at column 38, just short of the inner frame in column 39.
    if (!st.menu_message.empty()) {
        s.locate(23, 3);
        s.print_text(st.menu_message.substr(0, 36), end_line);
        st.menu_message.clear();
    }
    d.key_trap_on(event_up);
    d.key_trap_on(event_down);
    d.arm_key_trap(event_up, [&app] { menu_up(app); });
    d.arm_key_trap(event_down, [&app] { menu_down(app); });
    app.pointer_offer = &menu_offer;
    for (;;) {
        app.check_point();
        // Other keys are taken from the queue and dropped here. The traps and the pointer offer go
        // off before leaving, so the next screen does not inherit menu steps.
        if (d.poll_key() == "\r") {
            d.key_trap_off(event_up);
            d.key_trap_off(event_down);
            app.pointer_offer = nullptr;
            go_to(dispatch);
        }
    }
}

std::string file_problem(std::string_view name, PictureError error) {
    // A file that is there but cannot be read says why: no access, a folder, a special file
    // (a FIFO, a device), a read that failed.
    std::string cause;
    switch (error) {
        case PictureError::no_access:
            cause = "SEM ACESSO"_cp;
            break;
        case PictureError::folder:
            cause = "PASTA"_cp;
            break;
        case PictureError::special:
            cause = "ESPECIAL"_cp;
            break;
        case PictureError::read_error:
            cause = "ERRO"_cp;
            break;
        default:
            break;
    }
    // missing also passes through the default above with an empty cause, so it must be told apart
    // here, or it would be reported as damaged.
    if (error == PictureError::missing) return std::string("FALTA O FICHEIRO "_cp).append(name);
    if (!cause.empty())
        return std::string("NÃO SE LÊ "_cp).append(name).append(" (").append(cause).append(")");
    return std::string("FICHEIRO DANIFICADO: "_cp).append(name);
}

// Returns the first key other than Esc; Esc never reaches the caller, because go_to does not come
// back. The offer is kept by pointer during the wait, so it must live that long.
std::string wait_key_or_menu(App& app, const PointerOffer* offer) {
    app.pointer_offer = offer;
    for (;;) {
        app.check_point();
        std::string key = app.dev.poll_key();
        if (key == "\x1b") go_to(menu_reentry);
        if (!key.empty()) {
            app.pointer_offer = nullptr;
            return key;
        }
    }
}

}  // namespace ondefica
