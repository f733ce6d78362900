#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/web/page_keys.h"
#include "machine/cp860.h"
#include "machine/devices.h"
#include "machine/display_image.h"
#include "machine/screen_text.h"

// ---- the page's side (page/host.js defines `OndeFica`)

// Sleeps for up to `ms` milliseconds (0: only lets the page take its events and paint); a
// key, a change of the tab's visibility or of the page's size ends the sleep early.
EM_ASYNC_JS(void, page_wait, (double ms), { await OndeFica.wait(ms); });
EM_JS(double, page_now, (), { return performance.now(); });
EM_JS(void, page_show, (const std::uint32_t* pixels, int width, int height, double emulated_s),
      { OndeFica.show(pixels, width, height, emulated_s); });
EM_JS(void, page_sound,
      (double delay_ms, double start_s, double hz, double length_s, double sounding_s, int kind),
      { OndeFica.sound(delay_ms, start_s, hz, length_s, sounding_s, kind); });
EM_JS(void, page_printed,
      (const std::uint32_t* characters, int count, const double* ink, int ink_count, int pages,
       const double* runs, int run_count, const char* text),
      { OndeFica.printed(characters, count, ink, ink_count, pages, runs, run_count, text); });
EM_JS(void, page_started, (), { OndeFica.started(); });
// A key reached the machine at this emulated moment (for the page's tests).
EM_JS(void, page_key_taken, (double emulated_s), { OndeFica.keyTaken(emulated_s); });
EM_JS(void, page_ended, (int status), { OndeFica.ended(status); });
// The page's clock setting ("" when its address gives none), to be freed.
EM_JS(char*, page_clock_setting, (), {
    const text = OndeFica.clockSetting();
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(void, page_clock_refused_js, (const char* text),
      { OndeFica.clockRefused(UTF8ToString(text)); });
// Seconds since 1970 of the local wall-clock time now.
EM_JS(double, page_local_seconds, (), {
    const now = new Date();
    return Math.floor(now.getTime() / 1000) - now.getTimezoneOffset() * 60;
});

namespace ondefica {

namespace {

WebHost* the_host = nullptr;

// The speaker: each sound goes to the page with how far ahead of real time it starts.
class PageSpeaker final : public SoundSink {
  public:
    explicit PageSpeaker(WebHost& host) : host_(host) {}
    void sound(const Sound& s) override {
        host_.catch_up();
        const Micros real_start = host_.real_time_of(s.start);
        const double delay_ms = static_cast<double>(real_start - WebHost::real_micros()) / 1000.0;
        const int kind = s.kind == Sound::Kind::note ? 0 : s.kind == Sound::Kind::rest ? 1 : 2;
        page_sound(delay_ms, static_cast<double>(s.start) / 1e6, s.frequency_hz,
                   static_cast<double>(s.length) / 1e6, static_cast<double>(s.sounding) / 1e6,
                   kind);
    }

  private:
    WebHost& host_;
};

}  // namespace

bool PagePrinter::deliver(const DotMatrixPrinter& paper, std::string&) {
    // Each character as two words: page (8 bits), line, column, style (4 bits); its code.
    std::vector<std::uint32_t> words;
    // The ink, stroke by stroke (one pass of the head over one character): the count of
    // its dots and its page, then the dots' x and y on the page, in points.
    std::vector<double> ink;
    for (const PrintedCharacter& c : paper.characters()) {
        const std::uint32_t style =
            (c.style.double_strike ? 1u : 0u) | (c.style.emphasized ? 2u : 0u) |
            (c.style.double_width ? 4u : 0u) | (c.style.letter_quality ? 8u : 0u);
        words.push_back(static_cast<std::uint32_t>(c.page) << 24 |
                        static_cast<std::uint32_t>(c.line) << 16 |
                        static_cast<std::uint32_t>(c.column) << 8 | style);
        words.push_back(c.code);
        const std::vector<InkDot> dots = glyph_dots(c.code, c.style);
        if (dots.empty()) continue;
        const InkDot corner = cell_corner(c);
        for (const InkDot& pass : strike_passes(c.style)) {
            ink.push_back(static_cast<double>(dots.size()));
            ink.push_back(c.page);
            for (const InkDot& d : dots) {
                ink.push_back(corner.x + pass.x + d.x);
                ink.push_back(corner.y + pass.y + d.y);
            }
        }
    }
    // The text layer, run by run: page, left edge, baseline, font size and width in points;
    // the runs' text in UTF-8, a line each, after the font's name.
    std::vector<double> runs;
    std::string text = text_font_family;
    for (const TextRun& run : text_runs(paper.characters())) {
        runs.insert(runs.end(), {static_cast<double>(run.page), run.left_pt(), run.baseline_pt(),
                                 run.size_pt(), run.width_pt()});
        std::string bytes;
        for (const auto& [column, code] : run.cells) bytes.push_back(static_cast<char>(code));
        text.append("\n").append(cp860_to_utf8(bytes));
    }
    page_printed(words.data(), static_cast<int>(paper.characters().size()), ink.data(),
                 static_cast<int>(ink.size()), std::max(1, paper.page_count()), runs.data(),
                 static_cast<int>(runs.size() / 5), text.c_str());
    return true;
}

WebHost::WebHost() : speaker_(std::make_unique<PageSpeaker>(*this)) {
    the_host = this;
}

WebHost::~WebHost() {
    if (the_host == this) the_host = nullptr;
}

WebHost* page_host() {
    return the_host;
}

Micros WebHost::real_micros() {
    static const double start = page_now();
    return static_cast<Micros>((page_now() - start) * 1000.0);
}

// The machine is paced by the rule every screen host shares (hosts/pacing): it sleeps only
// when a change is due on screen or when it is far ahead, so every change is shown at its
// own time, and a key is taken the moment it comes.
void WebHost::advance(Micros now, bool idle, const Screen& screen, Devices& devices) {
    screen_ = &screen;
    devices_ = &devices;
    now_ = now;
    if (hidden_) pause(screen);
    const bool changed = screen.changes() != seen_changes_;
    const Pacing::Step step =
        pacing_.step(now, idle, changed, devices.timer_trap_is_on(), real_micros());
    if (step.sleep) {
        sleep_until(step.due);
        if (hidden_) pause(screen);
    } else {
        let_page_run();
    }
    if (step.present || space_changed_) present(screen, false);
    while (!keys_.empty()) {
        devices.key_arrived(keys_.front());
        keys_.pop_front();
        page_key_taken(static_cast<double>(now) / 1e6);
    }
    while (!pointer_events_.empty()) {
        devices.pointer_arrived(pointer_events_.front());
        pointer_events_.pop_front();
    }
}

std::optional<DisplayPoint> WebHost::display_point(double x, double y) const {
    if (!screen_) return std::nullopt;
    return display_point_at(space_, page_picture_size(space_.width, space_.height), x, y,
                            screen_->width());
}

bool WebHost::pointer(PointerEvent::Kind kind, PointerEvent::Button button, double x, double y,
                      int clicks, int notches) {
    PointerEvent e{kind, button};
    if (kind == PointerEvent::Kind::wheel) {
        e.notches = notches;
    } else {
        const auto p = display_point(x, y);
        if (!p) return false;
        e.x = p->x;
        e.y = p->y;
        e.clicks = std::max(clicks, 1);
    }
    if (pointer_events_.size() < 64) pointer_events_.push_back(e);
    return true;
}

bool WebHost::pointer_target(double x, double y) const {
    const auto p = display_point(x, y);
    return p && devices_ && devices_->pointer_target_at(p->x, p->y);
}

void WebHost::sleep_until(Micros due) {
    for (;;) {
        const Micros real = real_micros();
        if (input_waiting()) {
            pacing_.woken_by_key(due, real);
            break;
        }
        if (real >= due || hidden_ || space_changed_) break;
        page_wait(static_cast<double>(due - real) / 1000.0);
    }
    last_yield_ = real_micros();
}

void WebHost::let_page_run() {
    const Micros real = real_micros();
    if (real - last_yield_ < 8000) return;
    page_wait(0);
    last_yield_ = real_micros();
}

void WebHost::catch_up() {
    for (;;) {
        const Micros wait = real_time_of(now_) - real_micros();
        if (wait <= 0 || input_waiting() || hidden_) return;
        page_wait(static_cast<double>(wait) / 1000.0);
    }
}

void WebHost::program_ended(const Screen& screen) {
    present(screen, true);
}

// While the tab is hidden the machine stands still; when it is shown again the real time
// that passed meanwhile is not made up.
void WebHost::pause(const Screen& screen) {
    present(screen, true);
    const Micros start = real_micros();
    while (hidden_) page_wait(60000);
    pacing_.stood_still(real_micros() - start);
    keys_.clear();  // nothing typed or clicked into a hidden page counts
    pointer_events_.clear();
}

void WebHost::set_space(int width, int height) {
    space_ = {width, height};
    space_changed_ = true;
}

// The display by the rule every screen host shares (hosts/scaling), at the page's device
// pixels: shown when it or the space has changed.
void WebHost::present(const Screen& screen, bool force) {
    // The memory is compared only when something has written to it since the last look.
    const bool written = screen.changes() != seen_changes_;
    seen_changes_ = screen.changes();
    DisplayChange change;
    if (written) change = display_change(shown_, screen.memory());
    const bool changed = screen.mode() != shown_mode_ || change.any();
    if (!force && !changed && !space_changed_) return;
    pacing_.presented(real_micros());
    bool whole = force || space_changed_ || screen.mode() != shown_mode_;
    space_changed_ = false;
    shown_ = screen.memory();
    shown_mode_ = screen.mode();
    const PictureSize source{screen.width(), 200};
    const PictureSize picture = page_picture_size(space_.width, space_.height);
    if (picture.width <= 0 || picture.height <= 0) return;
    if (scaler_.source() != source || scaler_.target() != picture) {
        scaler_.configure(source, picture, Scaling::sharp);
        whole = true;
    }
    const auto size = static_cast<std::size_t>(picture.width) * picture.height;
    if (scaled_.size() != size) {
        scaled_.resize(size);
        whole = true;
    }
    // Only the rows that changed are scaled and turned into the canvas's colours again.
    const int first_row = whole ? 0 : change.first_row;
    const int end_row = whole ? source.height : change.end_row;
    if (first_row >= end_row) return;
    display_rows(screen.memory(), screen.mode(), first_row, end_row, pixels_);
    scaler_.scale(pixels_.data(), source.width, scaled_.data(), picture.width, first_row, end_row);
    const auto [y0, y1] = scaler_.target_rows(first_row, end_row);
    // The canvas takes red, green, blue and alpha bytes in that order.
    const auto w = static_cast<std::size_t>(picture.width);
    for (auto p = scaled_.begin() + static_cast<std::ptrdiff_t>(y0 * w),
              end = scaled_.begin() + static_cast<std::ptrdiff_t>(y1 * w);
         p != end; ++p)
        *p = 0xFF000000u | (*p & 0xFFu) << 16 | (*p & 0xFF00u) | (*p >> 16 & 0xFFu);
    page_show(scaled_.data(), picture.width, picture.height, static_cast<double>(now_) / 1e6);
}

std::string page_clock_text() {
    char* setting = page_clock_setting();
    std::string text = setting;
    std::free(setting);
    return text;
}

void page_clock_refused(const std::string& text) {
    page_clock_refused_js(text.c_str());
}

long long page_local_time() {
    return static_cast<long long>(page_local_seconds());
}

void page_program_started() {
    page_started();
}

void page_program_ended(int status) {
    page_ended(status);
}

}  // namespace ondefica

// ---- what the page calls

extern "C" {

// Where the page writes a key event's `key` and `code`, as two UTF-8 strings of up to 31
// bytes each.
EMSCRIPTEN_KEEPALIVE char* ondefica_key_buffer() {
    static char buffer[64];
    return buffer;
}

// The key event in the buffer for the program: 1 when it is a key the program knows.
EMSCRIPTEN_KEEPALIVE int ondefica_page_key() {
    const char* buffer = ondefica_key_buffer();
    ondefica::WebHost* host = ondefica::page_host();
    const auto press = ondefica::page_key(std::string_view(buffer, strnlen(buffer, 32)),
                                          std::string_view(buffer + 32, strnlen(buffer + 32, 32)));
    if (!host || !press) return 0;
    host->key(*press);
    return 1;
}

// A pointer's event at a point of the canvas, in its device pixels: `kind` 0 a press, 1 a
// release, 2 wheel notches (positive down); `button` 0 the primary, 1 the secondary; `clicks`
// 2 for a double click or tap. 1 when the program takes it (a press on the picture).
EMSCRIPTEN_KEEPALIVE int ondefica_pointer(int kind, int button, double x, double y, int clicks,
                                          int notches) {
    ondefica::WebHost* host = ondefica::page_host();
    if (!host || kind < 0 || kind > 2) return 0;
    using Event = ondefica::PointerEvent;
    return host->pointer(static_cast<Event::Kind>(kind),
                         button == 1 ? Event::Button::secondary : Event::Button::primary, x, y,
                         clicks, notches)
               ? 1
               : 0;
}

// 1 when a press at that point of the canvas would choose something now (a hand shows).
EMSCRIPTEN_KEEPALIVE int ondefica_pointer_target(double x, double y) {
    const ondefica::WebHost* host = ondefica::page_host();
    return host && host->pointer_target(x, y) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void ondefica_hidden(int hidden) {
    if (ondefica::WebHost* host = ondefica::page_host()) host->set_hidden(hidden != 0);
}

// The display's refresh period the page measured, in microseconds.
EMSCRIPTEN_KEEPALIVE void ondefica_refresh(double micros) {
    if (ondefica::WebHost* host = ondefica::page_host())
        if (micros >= 2500 && micros <= 40000)
            host->set_refresh(static_cast<ondefica::Micros>(micros));
}

// The space the page has for the display, in device pixels.
EMSCRIPTEN_KEEPALIVE void ondefica_space(int width, int height) {
    if (ondefica::WebHost* host = ondefica::page_host()) host->set_space(width, height);
}

// The display memory, the mode, the emulated time and the text rows, for the page's tests.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* ondefica_display_memory() {
    const ondefica::WebHost* host = ondefica::page_host();
    const ondefica::Screen* s = host ? host->screen() : nullptr;
    return s ? s->memory().data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int ondefica_display_mode() {
    const ondefica::WebHost* host = ondefica::page_host();
    const ondefica::Screen* s = host ? host->screen() : nullptr;
    return s ? s->mode() : 0;
}

// Seconds of emulated time the program has spent.
EMSCRIPTEN_KEEPALIVE double ondefica_emulated_seconds() {
    const ondefica::WebHost* host = ondefica::page_host();
    return host ? static_cast<double>(host->now()) / 1e6 : 0.0;
}

EMSCRIPTEN_KEEPALIVE const char* ondefica_screen_text() {
    static std::string text;
    text.clear();
    const ondefica::WebHost* host = ondefica::page_host();
    if (const ondefica::Screen* s = host ? host->screen() : nullptr)
        for (const std::string& row : ondefica::screen_text(*s)) text.append(row).append("\n");
    return text.c_str();
}

// The sheet and its ink: width and height (points), a dot's radius, the ink's alpha, red,
// green and blue.
EMSCRIPTEN_KEEPALIVE const double* ondefica_paper() {
    static const double paper[] = {ondefica::paper_width_pt, ondefica::paper_height_pt,
                                   ondefica::dot_radius_pt,  ondefica::ink_alpha,
                                   ondefica::ink_rgb[0],     ondefica::ink_rgb[1],
                                   ondefica::ink_rgb[2]};
    return paper;
}

}  // extern "C"
