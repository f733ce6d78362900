/*
 * Shows the 24 places of the chosen category in three columns, with a frame around the selected
 * one and the start of its text below. The cursor keys act through armed traps, whose handler
 * moves the frame and rewrites the preview, while the loop in chooser_start sees only to Enter and
 * Esc. Both sides share app.topics.selection and the open topic file. The places copied into
 * app.topics.category_places are what the map and printing screens later look up.
 */
#include "program/menu/menu_screens.h"
#include "program/topics/topics_files.h"
#include "program/topics/topics_rules.h"
#include "program/topics/topics_screens.h"

namespace ondefica {

namespace {

// A closed rectangle of relative moves that ends where it began. It names no start and no colour,
// so drawing and erasing differ only in the point call made before it.
constexpr const char* frame_path = "R189;D14;L189;U14";

void erase_frame(App& app) {
    app.screen.erase_point(app.topics.selection.frame_x, app.topics.selection.frame_y);
    app.screen.draw_path(frame_path);
}

void draw_frame(App& app) {
    app.screen.plot_point(app.topics.selection.frame_x, app.topics.selection.frame_y);
    app.screen.draw_path(frame_path);
}

// The first three lines of the selected topic, each rewritten in full.
void show_preview(App& app) {
    // Entry 3, for example, starts at record 14 * 3 - 13 = 29, so records 29 to 31 go to rows 20
    // to 22.
    const int first = first_record(app.topics.selection.selected_entry);
    for (int i = 0; i < 3; ++i) {
        app.dev.read_record(first + i);
        app.screen.locate(20 + i, 6);
        app.screen.print_text(std::string_view(app.dev.record()).substr(0, 71), end_line);
    }
}

// One handler: the other three events are off while it moves the frame.
void chooser_handler(App& app, int event) {
    Devices& d = app.dev;
    for (const int e : {event_up, event_left, event_right, event_down})
        if (e != event) d.key_trap_off(e);
    const TopicSelection next = chooser_move(app.topics.selection, event);
    // Left in the first column or right in the last returns the selection unchanged; nothing is
    // then redrawn or read.
    const bool moves = next.selected_entry != app.topics.selection.selected_entry;
    if (moves) {
        // Must run before the selection is replaced, because erase_frame takes the old position
        // from it.
        erase_frame(app);
        app.topics.selection = next;
        draw_frame(app);
        show_preview(app);
    }
    for (const int e : {event_up, event_left, event_right, event_down})
        if (e != event) d.key_trap_on(e);
}

// While the chooser waits: the places' frames, the wheel along the ring, Esc.
std::optional<PointerTarget> chooser_pointer(const App& app, int x, int y) {
    return chooser_target(app.topics.selection, x, y);
}
constexpr PointerOffer chooser_offer{chooser_pointer, true, true};

}  // namespace

void chooser_start(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    const int category = app.state.menu_choice;
    const std::string_view file = topic_file(category);
    // The drawing and reading below count on an open file, so a failure leaves for the menu with a
    // message.
    if (!d.open_record_file(file, topic_record_length, topic_file_bytes)) {
        app.state.menu_message = file_problem(file, d.record_file_problem());
        go_to(menu_reentry);
    }
    app.check_point();
    s.draw_box(0, 0, 639, 182, foreground);
    s.draw_box(8, 4, 630, 144, foreground);
    s.draw_box(28, 148, 610, 178, foreground);
    // The fill starts between the outer box and the two inner ones, so all three must already be
    // drawn to bound it.
    s.flood_fill_tile(1, 1, 0x55);
    app.check_point();
    const auto rows = category_rows(category);
    int row = 3;
    int column = 5;
    for (int k = 0; k < places_per_category; ++k) {
        app.topics.category_places[static_cast<std::size_t>(k)] = rows[static_cast<std::size_t>(k)];
        s.locate(row, column);
        s.print_text(rows[static_cast<std::size_t>(k)].name, end_line);
        row += 2;
        // Rows run 3, 5, ... 17; reaching 19 starts the next column. Entry 9 thus lands at row 3,
        // column 30, in step with chooser_move's columns of eight.
        if (row == 19) {
            column += 25;
            row = 3;
        }
    }
    app.check_point();
    draw_frame(app);
    show_preview(app);
    app.check_point();
    for (const int e : {event_up, event_left, event_right, event_down}) d.key_trap_on(e);
    d.arm_key_trap(event_up, [&app] { chooser_handler(app, event_up); });
    d.arm_key_trap(event_down, [&app] { chooser_handler(app, event_down); });
    d.arm_key_trap(event_left, [&app] { chooser_handler(app, event_left); });
    d.arm_key_trap(event_right, [&app] { chooser_handler(app, event_right); });
    app.pointer_offer = &chooser_offer;
    for (;;) {
        app.check_point();
        const std::string key = d.poll_key();
        // Enter leaves the topic file open, as printing_start still reads records from it; Esc
        // closes it.
        if (key == "\r") {
            for (const int e : {event_up, event_left, event_right, event_down}) d.key_trap_off(e);
            go_to(viewer_start);
        }
        if (key == "\x1b") {
            d.close_record_file();
            go_to(menu_reentry);
        }
    }
}

}  // namespace ondefica
