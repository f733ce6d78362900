// The window's presentation: the changed bands of the display scaled onto the window's
// surface and only they sent to the display.
#include "hosts/window/window_presentation.h"

#include <algorithm>
#include <array>

#include "machine/cp860.h"
#include "machine/display_image.h"
#include "machine/font.h"

namespace ondefica {

namespace {

// The changed columns as a few spans of source pixels (near ones joined); many spans are
// taken as the whole width.
std::vector<std::pair<int, int>> changed_spans(const std::array<bool, display_row_bytes>& columns,
                                               int pixels_per_byte, int width) {
    std::vector<std::pair<int, int>> spans;
    for (int b = 0; b < static_cast<int>(display_row_bytes);) {
        if (!columns[static_cast<std::size_t>(b)]) {
            ++b;
            continue;
        }
        // The span runs on until four unchanged columns in a row or the row's end, and the
        // unchanged ones at its tail are then taken off again; that stops at b at the latest,
        // since b is changed. At 8 pixels a byte, changed columns 10 and 14 give one span, 80 to
        // 120, while 10 and 15 give two, 80 to 88 and 120 to 128.
        int e = b + 1;
        for (int gap = 0; e < static_cast<int>(display_row_bytes) && gap < 4; ++e) {
            if (columns[static_cast<std::size_t>(e)])
                gap = 0;
            else
                ++gap;
        }
        while (!columns[static_cast<std::size_t>(e - 1)]) --e;
        spans.emplace_back(b * pixels_per_byte, e * pixels_per_byte);
        b = e;
    }
    // A fifth span turns them into one over the full width, which send_band sends as a single
    // rectangle.
    if (spans.size() > 4) spans = {{0, width}};
    return spans;
}

}  // namespace

void Presentation::set_notice(const std::string& text) {
    // Converted first, so that one byte is one glyph: draw_notice counts bytes when it breaks
    // lines.
    const Cp860Conversion c = utf8_to_cp860(text);
    notice_.clear();
    // What the display's font has no glyph for is shown as a question mark.
    for (const char ch : c.bytes) notice_ += static_cast<std::uint8_t>(ch) < 32 ? '?' : ch;
    // Text that converts to no bytes still shows something; an empty text leaves no notice at all.
    if (notice_.empty() && !text.empty()) notice_.push_back('?');
    // A full redraw, so that nothing of a larger earlier box stays on the picture.
    window_changed_ = true;
}

void Presentation::clear_notice() {
    // With no notice up there is nothing to wipe, and a full redraw is spared.
    if (notice_.empty()) return;
    notice_.clear();
    window_changed_ = true;
}

SDL_Rect Presentation::draw_notice(SDL_Surface* surface, const SDL_Rect& picture) const {
    // Glyphs of 8x8 font pixels, each a square of `px` window pixels, on a dark box at the
    // picture's foot, in lines no wider than the picture.
    const int px = std::max(1, picture.h / 300);
    const int margin = 4 * px, char_w = 8 * px, line_h = 10 * px;
    // At least one character a line, or the loop below would never move on.
    const int per_line = std::max(1, (picture.w - 4 * margin) / char_w);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < notice_.size();) {
        std::size_t end = std::min(notice_.size(), at + static_cast<std::size_t>(per_line));
        if (end < notice_.size()) {
            // The search starts at `end` itself, so a line that exactly fills the width before a
            // space is kept whole. A word longer than a line has no space after `at` and is cut at
            // the width.
            const auto space = notice_.rfind(' ', end);
            if (space != std::string::npos && space > at) end = space;
        }
        lines.push_back(notice_.substr(at, end - at));
        at = end;
        while (at < notice_.size() && notice_[at] == ' ') ++at;
    }
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    // A line's height includes a gap of 2 px below its glyphs; the last line's gap is taken off so
    // that the margins above and below the text are equal.
    SDL_Rect box{picture.x + margin, 0, static_cast<int>(widest) * char_w + 2 * margin,
                 static_cast<int>(lines.size()) * line_h + 2 * margin - 2 * px};
    box.y = picture.y + picture.h - margin - box.h;
    const SDL_PixelFormat* f = surface->format;
    SDL_FillRect(surface, &box, SDL_MapRGB(f, 0x10, 0x18, 0x50));
    const SDL_Rect edges[] = {{box.x, box.y, box.w, px},
                              {box.x, box.y + box.h - px, box.w, px},
                              {box.x, box.y, px, box.h},
                              {box.x + box.w - px, box.y, px, box.h}};
    for (const SDL_Rect& e : edges) SDL_FillRect(surface, &e, SDL_MapRGB(f, 0xFF, 0xFF, 0x55));
    const Uint32 ink = SDL_MapRGB(f, 0xFF, 0xFF, 0xFF);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const int top = box.y + margin + static_cast<int>(l) * line_h;
        for (std::size_t c = 0; c < lines[l].size(); ++c) {
            // Through an unsigned byte, as a plain char may be negative for codes above 127.
            const Glyph& g = font_cp860[static_cast<std::uint8_t>(lines[l][c])];
            const int left = box.x + margin + static_cast<int>(c) * char_w;
            // Bit 7 of a glyph's row is its leftmost pixel.
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    if (g[static_cast<std::size_t>(row)] & (0x80 >> col)) {
                        SDL_Rect dot{left + col * px, top + row * px, px, px};
                        SDL_FillRect(surface, &dot, ink);
                    }
        }
    }
    return box;
}

std::optional<std::pair<int, int>> Presentation::present(SDL_Window* window, const Screen& screen,
                                                         bool force, Micros real, Pacing& pacing) {
    // Noted before any return, so changed() stays false until the screen's count moves again.
    seen_changes_ = screen.changes();
    // The rows that changed since the last frame, and the byte columns that changed in
    // them: only they are scaled again.
    DisplayChange change = display_change(shown_, screen.memory());
    Band band{change.first_row, change.end_row, {}};
    const bool changed = screen.mode() != shown_mode_ || change.any();
    if (!force && !changed && !window_changed_) return std::nullopt;
    pacing.presented(real);
    // Worked out before shown_mode_ takes the new mode, after which the two would always be equal.
    const bool whole = screen.mode() != shown_mode_ || force;
    shown_ = screen.memory();
    shown_mode_ = screen.mode();
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return std::nullopt;
    const PictureSize source{screen.width(), 200};
    const PictureSize picture = picture_size(surface->w, surface->h, scaling_);
    if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
    // A picture of another size shares no pixels with the one on the surface, so it is drawn
    // whole.
    if (scaler_.source() != source || scaler_.target() != picture) {
        scaler_.configure(source, picture, scaling_);
        window_changed_ = true;
    }
    if (window_changed_ || whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        band.first_row = 0;
        band.end_row = 200;
        change.columns.fill(true);
    }
    // Cleared only here, so a redraw asked for survives the returns above when there is no surface
    // or no room for a picture.
    window_changed_ = false;
    if (band.first_row >= band.end_row) return std::nullopt;
    // A byte holds 4 pixels in mode 1 and 8 otherwise: byte column 10 starts at pixel 40 or 80.
    band.spans = changed_spans(change.columns, screen.mode() == 1 ? 4 : 8, source.width);
    display_rows(screen.memory(), screen.mode(), band.first_row, band.end_row, pixels_);
    const Frame frame{source, picture, (surface->w - picture.width) / 2,
                      (surface->h - picture.height) / 2};
    scale_band(surface, frame, band);
    // The notice over the picture, drawn again where the picture was.
    std::optional<SDL_Rect> notice;
    // After scaling, which may have painted over the box, and before sending, so that both reach
    // the display together.
    if (!notice_.empty())
        notice = draw_notice(surface, {frame.left, frame.top, picture.width, picture.height});
    send_band(window, surface, frame, band, notice);
    return std::pair{band.first_row, band.end_row};
}

void Presentation::scale_band(SDL_Surface* surface, const Frame& frame, const Band& band) {
    const PictureSize& picture = frame.picture;
    // The scaler writes 0xRRGGBB pixels: straight into a surface of that layout, else
    // through a picture converted on the way.
    const SDL_PixelFormat* f = surface->format;
    // The masks are compared, not just the pixel size, since a 32-bit surface may hold its colours
    // in another order.
    const bool direct = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0x00FF00 &&
                        f->Bmask == 0x0000FF;
    if (direct) {
        SDL_LockSurface(surface);
        // The pitch is in bytes, so the rows are stepped over before the cast and `left`, in
        // pixels, after it.
        auto* base = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) +
                                                      frame.top * surface->pitch) +
                     frame.left;
        for (const auto& [x0, x1] : band.spans)
            scaler_.scale(pixels_.data(), frame.source.width, base, surface->pitch / 4,
                          band.first_row, band.end_row, x0, x1);
        SDL_UnlockSurface(surface);
    } else {
        // Only the band's rows are scaled anew; the others are still there from earlier frames,
        // which the blit of the whole picture below relies on.
        scaled_.resize(static_cast<std::size_t>(picture.width) * picture.height);
        scaler_.scale(pixels_.data(), frame.source.width, scaled_.data(), picture.width,
                      band.first_row, band.end_row);
        // The surface borrows scaled_'s memory without copying it, so freeing it leaves the buffer
        // alone.
        SDL_Surface* from =
            SDL_CreateRGBSurfaceWithFormatFrom(scaled_.data(), picture.width, picture.height, 32,
                                               picture.width * 4, SDL_PIXELFORMAT_RGB888);
        if (from) {
            SDL_Rect dest{frame.left, frame.top, picture.width, picture.height};
            SDL_BlitSurface(from, nullptr, surface, &dest);
            SDL_FreeSurface(from);
        }
    }
}

void Presentation::send_band(SDL_Window* window, SDL_Surface* surface, const Frame& frame,
                             const Band& band, const std::optional<SDL_Rect>& notice) const {
    // Only the part of the window that the changed rows and columns reach goes to the
    // display.
    const auto& spans = band.spans;
    const bool all_columns =
        spans.size() == 1 && spans[0].first == 0 && spans[0].second == frame.source.width;
    // The whole surface also takes in the black borders and the notice's box, so neither needs a
    // rectangle.
    if (band.first_row == 0 && band.end_row == 200 && all_columns) {
        SDL_UpdateWindowSurface(window);
        return;
    }
    const auto [ty0, ty1] = scaler_.target_rows(band.first_row, band.end_row);
    // One row more on each side, kept within the picture: target rows 100 to 120 with `top` 20
    // give 119 to 141.
    const int y0 = frame.top + std::max(0, ty0 - 1);
    const int y1 = frame.top + std::min(frame.picture.height, ty1 + 1);
    std::vector<SDL_Rect> rects;
    for (const auto& [x0, x1] : spans) {
        if (all_columns) {
            rects.push_back({0, y0, surface->w, y1 - y0});
            break;
        }
        const auto [tx0, tx1] = scaler_.target_columns(x0, x1);
        // Widened by a column each side too, but held to the surface, not the picture.
        const int rx0 = std::max(0, frame.left + tx0 - 1);
        const int rx1 = std::min(surface->w, frame.left + tx1 + 1);
        if (rx0 < rx1) rects.push_back({rx0, y0, rx1 - rx0, y1 - y0});
    }
    // The box was redrawn whole and may lie outside the changed rows and columns.
    if (notice) rects.push_back(*notice);
    if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

}  // namespace ondefica
