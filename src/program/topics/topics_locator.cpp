/*
 * Shows the selected place as a blinking circle on its continent picture until a key is pressed.
 * It relies on the chooser having filled category_places, and both a key and a failed picture lead
 * back to the text page.
 */
#include "program/menu/menu_screens.h"
#include "program/topics/topics_screens.h"

namespace ondefica {

void locator_start(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    const PlaceRecord& place =
        app.topics
            .category_places[static_cast<std::size_t>(app.topics.selection.selected_entry - 1)];
    app.check_point();
    s.set_screen_mode(1);
    app.check_point();
    const std::string_view picture = continent_picture(place.continent);
    const PictureError loaded = picture.empty() ? PictureError::missing : s.load_picture(picture);
    if (loaded != PictureError::none) {
        // The text page comes back and names the map that could not be shown.
        app.topics.page_message = file_problem(picture.empty() ? "?" : picture, loaded);
        go_to(viewer_start);
    }
    app.pointer_offer = &any_key_offer;
    for (;;) {
        app.check_point();
        const int x = place.map_x;
        const int y = place.map_y;
        s.draw_circle(x, y, 2, 2);
        d.busy_wait(700);
        app.check_point();
        // This point lies inside the circle of radius 2, not on its line, so it still has the
        // map's colour, which then paints the circle out.
        const int under = s.read_pixel(x - 1, y);
        s.draw_circle(x, y, 2, under);
        d.busy_wait(700);
        app.check_point();
        if (!d.poll_key().empty()) go_to(viewer_start);
    }
}

}  // namespace ondefica
