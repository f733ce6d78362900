#include "paper/pdf_printer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <map>
#include <vector>

namespace ondefica {

namespace {

void draw_glyph(cairo_t* cr, std::uint8_t code, const PrintStyle& style) {
    const std::vector<InkDot> dots = glyph_dots(code, style);
    if (dots.empty()) return;
    for (const InkDot& pass : strike_passes(style)) {
        cairo_new_path(cr);
        for (const InkDot& d : dots) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, d.x + pass.x, d.y + pass.y, dot_radius_pt, 0, 2 * M_PI);
        }
        cairo_set_source_rgba(cr, ink_rgb[0], ink_rgb[1], ink_rgb[2], ink_alpha);
        cairo_fill(cr);
    }
}

int style_key(std::uint8_t code, const PrintStyle& s) {
    return code | (s.double_strike << 8) | (s.emphasized << 9) | (s.double_width << 10) |
           (s.letter_quality << 11);
}

}  // namespace

bool write_printed_pdf(const DotMatrixPrinter& paper, const std::string& path, std::string& error) {
    cairo_surface_t* surface =
        cairo_pdf_surface_create(path.c_str(), paper_width_pt, paper_height_pt);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error =
            "cannot write " + path + ": " + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Onde Fica?");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "ondefica");
    cairo_t* cr = cairo_create(surface);

    // Each glyph in each style is drawn once and then placed wherever it is printed.
    std::map<int, cairo_surface_t*> drawn;
    const auto glyph = [&](std::uint8_t code, const PrintStyle& style) {
        const int key = style_key(code, style);
        auto it = drawn.find(key);
        if (it != drawn.end()) return it->second;
        const cairo_rectangle_t extents = {-1, -1, 2 * cell_width_pt + 2, cell_height_pt + 2};
        cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        cairo_t* g = cairo_create(rec);
        draw_glyph(g, code, style);
        cairo_destroy(g);
        drawn.emplace(key, rec);
        return rec;
    };

    const auto& printed = paper.characters();
    std::size_t next = 0;
    const int pages = std::max(1, paper.page_count());
    for (int page = 0; page < pages; ++page) {
        for (; next < printed.size() && printed[next].page == page; ++next) {
            const PrintedCharacter& c = printed[next];
            const InkDot corner = cell_corner(c);
            const double x = corner.x;
            const double y = corner.y;
            cairo_set_source_surface(cr, glyph(c.code, c.style), x, y);
            cairo_rectangle(cr, x - 1, y - 1, c.width() * cell_width_pt + 2, cell_height_pt + 2);
            cairo_fill(cr);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    for (auto& [key, rec] : drawn) cairo_surface_destroy(rec);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace ondefica
