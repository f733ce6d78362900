/*
 * Steers a box over the world map and lists the catalogue places that lie inside it. search_start
 * loads the map and builds the box, then hands over to search_moves, which scans the catalogue
 * again and again while target_moved is 1. A pass with hits ends in panel_state, where a cursor
 * key closes the panel and leads back to search_moves. A move sets target_moved and a hit clears
 * it.
 */
#include "program/search/search_rules.h"

#include "program/menu/menu_screens.h"
#include "program/search/search_screens.h"
#include "program/tables/place_catalogue.h"

namespace ondefica {

namespace {

constexpr int all_events[] = {event_up, event_left, event_right, event_down};

// Saves the pixels under the clamped corner before drawing, so remove_target must have run on a
// target already drawn; otherwise its outline would be saved as map.
void place_target(App& app) {
    SearchState& st = app.search;
    const TargetCorner t = clamp_target({st.target_x, st.target_y});
    st.target_x = t.x;
    st.target_y = t.y;
    st.under_target_block = app.screen.capture_block(t.x, t.y, t.x + 20, t.y + 10);
    app.screen.place_block(t.x, t.y, st.target_block, PLACE_XOR);
    st.placed_x = t.x;
    st.placed_y = t.y;
}

void remove_target(App& app) {
    app.screen.place_block(app.search.placed_x, app.search.placed_y, app.search.under_target_block,
                           PLACE_COPY);
}

// A movement handler: the other three events are off while the target moves.
void move_target(App& app, int event, int dx, int dy) {
    Devices& d = app.dev;
    for (const int e : all_events)
        if (e != event) d.key_trap_off(e);
    app.search.target_moved = 1;
    remove_target(app);
    app.search.target_x += dx;
    app.search.target_y += dy;
    place_target(app);
    for (const int e : all_events)
        if (e != event) d.key_trap_on(e);
}

void open_result_panel(App& app) {
    Screen& s = app.screen;
    SearchState& st = app.search;
    for (const int e : all_events) app.dev.key_trap_off(e);
    if (st.target_moved == 0) return;
    st.list_row = 3;
    // The panel opens on the half of the screen away from the target.
    if (st.target_x < 319) {
        // The two never overlap: a target at x = 310 ends at 330, left of 428, and one at 320
        // starts right of the other panel's edge at 211.
        st.panel_x = 428;
        st.list_column = 56;
    } else {
        st.panel_x = 0;
        st.list_column = 3;
    }
    st.under_panel_block = s.capture_block(st.panel_x, 0, st.panel_x + 211, 150);
    st.panel_open = true;
    s.fill_box(st.panel_x, 0, st.panel_x + 211, 150, 0);
    s.draw_box(st.panel_x, 0, st.panel_x + 211, 150, foreground);
    s.draw_box(st.panel_x + 8, 4, st.panel_x + 204, 146, foreground);
    // The fill starts between the two outlines, so it patterns only the band around the list.
    s.flood_fill_tile(st.panel_x + 1, 1, 0x55);
}

void close_result_panel(App& app) {
    for (const int e : all_events) app.dev.key_trap_off(e);
    app.screen.place_block(app.search.panel_x, 0, app.search.under_panel_block, PLACE_COPY);
    app.search.panel_open = false;
    // search_moves draws the target again and saves what is under it, so the old outline has to be
    // gone first.
    remove_target(app);
    go_to(search_moves);
}

void panel_state(App& app) {
    Devices& d = app.dev;
    for (const int e : all_events) d.arm_key_trap(e, [&app] { close_result_panel(app); });
    for (const int e : all_events) d.key_trap_on(e);
    for (;;) {
        app.check_point();
        if (d.poll_key() == "\x1b") go_to(menu_reentry);
    }
}

// One pass over the catalogue; returns when nothing lay inside the target.
void scan_catalogue(App& app) {
    Screen& s = app.screen;
    SearchState& st = app.search;
    for (const int e : all_events) app.dev.key_trap_on(e);
    for (const PlaceRecord& place : place_catalogue) {
        app.check_point();
        // Catalogue x counts in half the map's pixels. With the target at (100, 60), a place at
        // (55, 65) tests as (110, 65) and is a hit; one at (50, 65) falls on the outline and is
        // not.
        if (inside_target({st.target_x, st.target_y}, 2 * place.world_x, place.world_y)) {
            open_result_panel(app);
            // Later hits of this pass now return early from open_result_panel, so they add rows to
            // the open panel instead of drawing it anew.
            st.target_moved = 0;
            s.locate(st.list_row, st.list_column);
            s.print_text(place.name, end_line);
            ++st.list_row;
        }
        app.check_point();
        if (app.dev.poll_key() == "\x1b") go_to(menu_reentry);
    }
    // The pass began with target_moved at 1, so 0 here means that it found a place.
    if (st.target_moved == 0) panel_state(app);
}

// The search offers its map to the pointer the whole time it runs (its scans are its wait).
std::optional<PointerTarget> search_pointer(const App& app, int x, int y) {
    const SearchState& st = app.search;
    return search_target({st.target_x, st.target_y}, st.panel_open, st.panel_x, x, y);
}
constexpr PointerOffer search_offer{search_pointer, false, true};

}  // namespace

void search_moves(App& app) {
    Devices& d = app.dev;
    d.arm_key_trap(event_up, [&app] { move_target(app, event_up, 0, -6); });
    d.arm_key_trap(event_down, [&app] { move_target(app, event_down, 0, 6); });
    d.arm_key_trap(event_left, [&app] { move_target(app, event_left, -10, 0); });
    d.arm_key_trap(event_right, [&app] { move_target(app, event_right, 10, 0); });
    for (const int e : all_events) d.key_trap_on(e);
    place_target(app);
    app.pointer_offer = &search_offer;
    // While the target has not moved since the panel closed, only cursor events matter.
    for (;;) {
        app.check_point();
        if (app.search.target_moved == 1)
            scan_catalogue(app);
        else
            app.machine.spend(cost::poll, true);
    }
}

void search_start(App& app) {
    Screen& s = app.screen;
    SearchState& st = app.search;
    app.check_point();
    s.set_screen_mode(2);
    const PictureError map = s.load_picture("MUNDO.PIC");
    if (map != PictureError::none) {
        app.state.menu_message = file_problem("MUNDO.PIC", map);
        go_to(menu_reentry);
    }
    app.check_point();
    // Makes the first scan run before any key is pressed.
    st.target_moved = 1;
    st.target_x = 0;
    st.target_y = 0;
    st.panel_open = false;
    app.check_point();
    s.draw_box(0, 0, 20, 10, 2);
    st.target_block = s.capture_block(0, 0, 20, 10);
    // The outline was drawn only to be captured; left on screen, it would be saved as map by the
    // first place_target.
    s.draw_box(0, 0, 20, 10, 0);
    go_to(search_moves);
}

}  // namespace ondefica
