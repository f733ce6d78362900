#include "program/topics/topics_viewer.h"

#include "program/topics/topics_files.h"
#include "program/topics/topics_rules.h"
#include "program/topics/topics_screens.h"

namespace ondefica {

namespace {

// About a second: how long a message stands in the key line.
constexpr long message_pause_steps = 3300;

// While the text page waits: the commands of its key line.
std::optional<PointerTarget> text_page_pointer(const App& app, int x, int y) {
    return text_page_target(app.topics.printed_key_line, x, y);
}
constexpr PointerOffer text_page_offer{text_page_pointer, false, true};

}  // namespace

void write_key_line(Screen& s, std::string_view line) {
    s.locate(key_line_row, key_line_column);
    s.print_text(line, end_line);
}

void viewer_start(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    const TopicsState& t = app.topics;
    app.check_point();
    s.set_screen_mode(2);
    s.clear_screen();
    app.check_point();
    s.draw_box(0, 0, 639, 182, foreground);
    s.draw_box(8, 4, 630, 18, foreground);
    s.draw_box(8, 22, 630, 160, foreground);
    s.draw_box(38, 164, 600, 178, foreground);
    s.flood_fill_tile(1, 1, 0x55);
    app.check_point();
    s.locate(2, 6);
    s.print_text(t.category_places[static_cast<std::size_t>(t.selection.selected_entry - 1)].name,
                 end_line);
    app.check_point();
    const std::string_view title =
        app.state.menu_names[static_cast<std::size_t>(app.state.menu_choice)];
    s.locate(2, 76 - static_cast<int>(title.size()));
    s.print_text(title, end_line);
    app.check_point();
    write_key_line(s, viewer_key_line);
    app.topics.printed_key_line = false;
    app.check_point();
    int row = 5;
    const int first = first_record(t.selection.selected_entry);
    for (int n = first; n < first + records_per_topic; ++n) {
        d.read_record(n);
        s.locate(row, 6);
        s.print_text(std::string_view(d.record()).substr(0, 71), end_line);
        row += row == 7 ? 2 : 1;
    }
    if (!app.topics.page_message.empty()) {
        s.locate(key_line_row, key_line_column);
        std::string line = app.topics.page_message;
        line.resize(viewer_key_line.size(), ' ');
        s.print_text(line, end_line);
        d.busy_wait(message_pause_steps);
        write_key_line(s, viewer_key_line);
        app.topics.page_message.clear();
    }
    go_to(viewer_key_loop);
}

void viewer_key_loop(App& app) {
    Devices& d = app.dev;
    app.pointer_offer = &text_page_offer;
    for (;;) {
        app.check_point();
        const std::string key = d.poll_key();
        if (key == "L" || key == "l" || key == "\r") go_to(locator_start);
        if (key == "I" || key == "i") go_to(printing_start);
        if (key == "\x1b") {
            d.close_record_file();
            app.screen.clear_screen();
            go_to(chooser_start);
        }
    }
}

}  // namespace ondefica
