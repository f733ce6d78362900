#include "paper/pdf_printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "machine/cp860.h"
#include "machine/message.h"

#if defined(__SANITIZE_ADDRESS__)
#define ONDEFICA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ONDEFICA_LEAK_CHECKED 1
#endif
#endif

#ifdef ONDEFICA_LEAK_CHECKED
// The font library that cairo's text goes through loads its configuration and keeps the
// font patterns cairo asks for once a process, for good, holding them where the leak check
// does not find them: a few hundred bytes reported lost at every exit, however many pages
// are written. Leaks whose allocation does not pass through it, ours or cairo's, are still
// reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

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

// The page's words under the dots, in the paper's colour: invisible on the sheet, but a
// reader's search and copy find them, and text tools read them line by line. The font is a
// monospaced one, stretched so that each character covers its cell.
class TextLayer {
  public:
    explicit TextLayer(cairo_t* cr) : cr_(cr) {
        cairo_select_font_face(cr_, text_font_family, CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, 1);
        cairo_text_extents_t m;
        cairo_text_extents(cr_, "M", &m);
        advance_ = m.x_advance > 0 ? m.x_advance : 0.6;
    }

    // One run of the page's text, in the paper's colour.
    void draw(const TextRun& run) {
        if (run.cells.empty()) return;
        std::string bytes;
        for (const auto& [column, code] : run.cells) bytes.push_back(static_cast<char>(code));
        const std::string utf8 = cp860_to_utf8(bytes);
        cairo_save(cr_);
        cairo_set_source_rgb(cr_, 1, 1, 1);  // the paper's colour
        cairo_matrix_t m;
        // A wide run's letters are as tall, but text tools judge the gaps between words by
        // the font's size: as wide as it is stretched, its words stay one line.
        cairo_matrix_init_scale(&m, cell_width_pt * (run.wide ? 2 : 1) / advance_, run.size_pt());
        cairo_set_font_matrix(cr_, &m);
        cairo_glyph_t* glyphs = nullptr;
        int glyph_count = 0;
        cairo_text_cluster_t* clusters = nullptr;
        int cluster_count = 0;
        cairo_text_cluster_flags_t flags{};
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
        if (cairo_scaled_font_text_to_glyphs(
                font, run.left_pt(), run.baseline_pt(), utf8.data(), static_cast<int>(utf8.size()),
                &glyphs, &glyph_count, &clusters, &cluster_count, &flags) == CAIRO_STATUS_SUCCESS) {
            // each character in its own cell, whatever the font's own spacing
            if (glyph_count == static_cast<int>(run.cells.size()))
                for (int i = 0; i < glyph_count; ++i)
                    glyphs[i].x = first_column_pt +
                                  run.cells[static_cast<std::size_t>(i)].first * cell_width_pt;
            cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs,
                                   glyph_count, clusters, cluster_count, flags);
        }
        cairo_glyph_free(glyphs);
        cairo_text_cluster_free(clusters);
        cairo_restore(cr_);
    }

  private:
    cairo_t* cr_;
    double advance_ = 0.6;  // of the font at size 1
};

int style_key(std::uint8_t code, const PrintStyle& s) {
    return code | (s.double_strike << 8) | (s.emphasized << 9) | (s.double_width << 10) |
           (s.letter_quality << 11);
}

}  // namespace

namespace {

struct FileOut {
    int fd;
    int error = 0;
};

cairo_status_t write_out(void* closure, const unsigned char* data, unsigned int length) {
    auto& out = *static_cast<FileOut*>(closure);
    while (length > 0 && out.error == 0) {
        const ssize_t n = write(out.fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.error = n < 0 ? errno : ENOSPC;
            break;
        }
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return out.error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool write_printed_pdf_to(const DotMatrixPrinter& paper, int fd, const std::string& path,
                          std::string& error) {
    FileOut out{fd};
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(write_out, &out, paper_width_pt, paper_height_pt);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = translated(Message(N_("cannot write %s: %s"), path,
                                   cairo_status_to_string(cairo_surface_status(surface))));
        cairo_surface_destroy(surface);
        close(fd);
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
    TextLayer text(cr);
    const std::vector<TextRun> runs = text_runs(printed);
    std::size_t next_run = 0;
    for (int page = 0; page < pages; ++page) {
        for (; next_run < runs.size() && runs[next_run].page == page; ++next_run)
            text.draw(runs[next_run]);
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
    const int closed = close(fd) == 0 ? 0 : errno;
    if (out.error != 0 || closed != 0) {
        error = translated(Message(N_("cannot write %s: %s"), path,
                                   std::strerror(out.error != 0 ? out.error : closed)));
        return false;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        error =
            translated(Message(N_("cannot write %s: %s"), path, cairo_status_to_string(status)));
        return false;
    }
    return true;
}

}  // namespace ondefica
