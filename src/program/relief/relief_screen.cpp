/*
 * Shows one relief chart at a time as bars with captions and a definition, and on request a world
 * map with numbered markers. show_chart_screen draws the frames and the current chart, then polls
 * for keys while the up and down traps run chart_step. L or Enter leads to show_chart_map, which
 * comes back by starting the chart screen again. The two screens share app.relief: the chart
 * number, the message about a failed map, and the ticker text, which draw_chart must have built
 * before the map scrolls it.
 */
#include "program/relief/relief_rules.h"

#include <algorithm>
#include <cmath>

#include "machine/cp860.h"
#include "program/menu/menu_screens.h"
#include "program/relief/relief_screens.h"

namespace ondefica {

namespace {

// Charts are numbered from 1 and the table from 0, so chart_number must stay within 1 to
// relief_chart_count, as next_chart keeps it.
const ReliefChart& current_chart(const App& app) {
    return relief_charts[static_cast<std::size_t>(app.relief.chart_number - 1)];
}

// Must run before chart_number changes, because the number tells which title row holds the old
// pointer. The box cleared covers the bars, names and scale captions; draw_chart itself clears the
// definition panel.
void erase_chart(App& app) {
    app.screen.locate(17 + app.relief.chart_number, 4);
    app.screen.print_text("  ", end_line);
    app.screen.fill_box(10, 6, 628, 120, 0);
}

void draw_chart_pointer(App& app) {
    app.screen.locate(17 + app.relief.chart_number, 4);
    app.screen.print_text("»»"_cp, end_line);
}

void draw_chart(App& app) {
    Screen& s = app.screen;
    const ReliefChart& chart = current_chart(app);
    s.locate(14, 25);
    s.print_text(chart.scale_caption, end_line);
    s.fill_box(187, 127, 629, 177, 0);
    s.locate(14, measure_caption_column(chart.measure_caption));
    s.print_text("- " + std::string(chart.measure_caption) + " -", end_line);
    s.locate(15, unit_caption_column(chart.unit_caption));
    s.print_text(chart.unit_caption, end_line);
    s.plot_point(190, 100);
    s.draw_path("NR400;U84");
    for (int x = 190; x <= 586; x += 33) s.draw_line(x, 102, x, 13, foreground, 0xAAAA);
    for (int k = 0; k <= 60; ++k) {
        // Each tick is rounded from its own exact place, so errors don't add up; every fifth one,
        // 33 pixels on, meets a dotted line.
        const int x = static_cast<int>(std::lround(190 + 6.6 * k));
        s.draw_line(x, 100, x, 97, foreground);
    }
    // Built afresh for each chart, which also undoes the rotation the map screen leaves in the
    // text.
    app.relief.ticker_text = build_ticker(chart);
    app.relief.name_row = 3;
    for (int k = 1; k <= relief_slots; ++k) {
        const ReliefEntry& e = chart.entries[static_cast<std::size_t>(k - 1)];
        // Slot 1 has its name in text row 3, pixels 16 to 23, so a bar from 18 to 21 sits in the
        // middle of that row. The two steps of 8 pixels and one row must stay equal.
        const int y = 18 + 8 * (k - 1);
        s.fill_box(190, y, 190 + bar_length(e.value, chart.scale_max), y + 3, foreground);
        // Names are aligned on the right to end in column 22, just left of the axis: one of 8
        // letters starts at column 15.
        s.locate(app.relief.name_row, 23 - static_cast<int>(e.name.size()));
        s.print_text(e.name, end_line);
        ++app.relief.name_row;
    }
    for (int line = 0; line < definition_lines; ++line) {
        s.locate(17 + line, 25);
        s.print_text(chart.definition[static_cast<std::size_t>(line)], end_line);
    }
}

// Both traps stay off until the new chart is complete, so that no further step starts while the
// number and the picture disagree.
void chart_step(App& app, bool down) {
    Devices& d = app.dev;
    d.key_trap_off(event_up);
    d.key_trap_off(event_down);
    erase_chart(app);
    app.relief.chart_number = next_chart(app.relief.chart_number, down);
    draw_chart_pointer(app);
    draw_chart(app);
    d.key_trap_on(event_up);
    d.key_trap_on(event_down);
}

void show_chart_map(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    app.check_point();
    s.clear_screen();
    const PictureError map = s.load_picture("MUNDO.PIC");
    if (map != PictureError::none) {
        // Back to the chart screen, which names the map that could not be shown.
        app.relief.message = file_problem("MUNDO.PIC", map);
        go_to(show_chart_screen);
    }
    app.check_point();
    s.draw_box(300, 172, 635, 188, foreground);
    s.draw_box(303, 174, 632, 186, foreground);
    s.flood_fill_tile(301, 173, 0x55);
    s.plot_point(300, 172);
    // Runs from the box's top left corner to beside its bottom right one, leaving a thin rim above
    // and to the right. The fill that follows starts inside that rim and needs its outline closed.
    s.draw_path("E2;R336;D16;G2");
    s.flood_fill(302, 171, foreground);
    app.check_point();
    const ReliefChart& chart = current_chart(app);
    for (int k = 1; k <= relief_slots; ++k) {
        const MarkerCell& m = chart.markers[static_cast<std::size_t>(k - 1)];
        // Slot 10 has two digits and needs a wider box.
        app.relief.marker_width = k == 10 ? 18 : 8;
        const int w = app.relief.marker_width;
        // Row 0 marks a slot without a place on the map.
        if (m.row == 0) continue;
        s.locate(m.row, m.column);
        s.print_text(std::to_string(k), end_line);
        const int c = m.column;
        const int r = m.row;
        // A blank outline inside a lit one sets the number off from the map. At row 5, column 20
        // they are (151,31)-(159,39) and (150,30)-(159,40); they share the right edge, so the lit
        // one must come second.
        s.draw_box(8 * c - 9, 8 * r - 9, 8 * c + w - 9, 8 * r - 1, 0);
        s.draw_box(8 * c - 10, 8 * r - 10, 8 * c + w - 9, 8 * r, foreground);
    }
    std::string& ticker = app.relief.ticker_text;
    app.pointer_offer = &any_key_offer;
    for (;;) {
        app.check_point();
        d.busy_wait(1000);
        s.locate(23, 39);
        s.print_text(ticker.substr(0, 41), end_line);
        // Moving the first character to the end scrolls the line by one place each turn, and the
        // ten leading blanks part its end from its start. An empty string has no second character
        // to rotate to, hence the test.
        if (!ticker.empty()) std::rotate(ticker.begin(), ticker.begin() + 1, ticker.end());
        if (!d.poll_key().empty()) go_to(show_chart_screen);
    }
}

// While the chart screen waits: its titles and commands, the wheel along the ring, Esc.
std::optional<PointerTarget> chart_pointer(const App& app, int x, int y) {
    return chart_target(app.relief.chart_number, x, y);
}
constexpr PointerOffer chart_offer{chart_pointer, true, true};

}  // namespace

void show_chart_screen(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    app.check_point();
    s.set_screen_mode(2);
    s.clear_screen();
    Block message_strip;
    if (!app.relief.message.empty()) {
        // Text stops at row 23, above the command frame: the line is written on the blank
        // screen and kept as a strip, like the command line itself.
        s.print_text(app.relief.message.substr(0, 50), end_line);
        // 400 pixels hold exactly the 50 characters of 8 pixels to which the message was cut.
        message_strip = s.capture_block(0, 0, 400, 6);
        s.clear_screen();
    }
    app.check_point();
    s.draw_box(0, 0, 639, 198, foreground);
    s.draw_box(8, 4, 630, 122, foreground);
    s.draw_box(8, 126, 176, 194, foreground);
    s.draw_box(186, 126, 630, 178, foreground);
    s.draw_box(202, 182, 614, 194, foreground);
    app.check_point();
    // The frames must be drawn first, since their lines keep the stripes out of the inner panels.
    s.flood_fill_tile(1, 1, 0x55);
    app.check_point();
    for (int k = 1; k <= relief_chart_count; ++k) {
        s.locate(chart_title_row + k, chart_title_column);
        s.print_text(relief_charts[static_cast<std::size_t>(k - 1)].title, end_line);
    }
    app.check_point();
    s.place_block(command_strip_x, command_strip_y, app.state.command_strip, PLACE_COPY);
    app.check_point();
    draw_chart_pointer(app);
    draw_chart(app);
    if (!app.relief.message.empty()) {
        // A map that could not be shown is named in the command frame for a moment.
        s.fill_box(203, 183, 613, 193, 0);
        s.place_block(208, 185, message_strip, PLACE_COPY);
        d.busy_wait(3300);
        s.fill_box(203, 183, 613, 193, 0);
        s.place_block(command_strip_x, command_strip_y, app.state.command_strip, PLACE_COPY);
        // Cleared once shown, so the next visit to this screen doesn't repeat it.
        app.relief.message.clear();
    }
    app.check_point();
    // Armed only after the first chart is drawn, as chart_step erases and replaces what is on
    // screen.
    d.arm_key_trap(event_up, [&app] { chart_step(app, false); });
    d.arm_key_trap(event_down, [&app] { chart_step(app, true); });
    d.key_trap_on(event_up);
    d.key_trap_on(event_down);
    app.pointer_offer = &chart_offer;
    for (;;) {
        app.check_point();
        const std::string key = d.poll_key();
        if (key == "L" || key == "l" || key == "\r") {
            // With the traps left on, a cursor key would draw a chart over the map.
            d.key_trap_off(event_up);
            d.key_trap_off(event_down);
            app.pointer_offer = nullptr;
            show_chart_map(app);
        }
        if (key == "\x1b") go_to(menu_reentry);
    }
}

}  // namespace ondefica
