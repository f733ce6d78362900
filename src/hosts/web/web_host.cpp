// The web host: the program in a browser page. The display goes to a canvas, key presses
// and the tab's visibility come from the page, the speaker plays through the page's audio,
// and emulated time is kept in step with real time by sleeping in the browser (Asyncify)
// while the machine is ahead.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/screens.h"
#include "hosts/display_layout.h"
#include "hosts/web/web_printer.h"
#include "platform/cp860.h"
#include "platform/font.h"
#include "platform/host.h"
#include "platform/options.h"
#include "platform/png_writer.h"
#include "platform/screen_text.h"

// ---- the page's side (page/host.js defines `OndeFica`)

// Sleeps for up to `ms` milliseconds; a key, a change of the tab's visibility or the
// page's wish to stop ends the sleep early.
EM_ASYNC_JS(void, page_wait, (double ms), { await OndeFica.wait(ms); });
EM_JS(double, page_now, (), { return performance.now(); });
EM_JS(void, page_show, (const std::uint32_t* pixels, int mode), { OndeFica.show(pixels, mode); });
EM_JS(void, page_sound,
      (double delay_ms, double start_s, double hz, double length_s, double sounding_s, int kind),
      { OndeFica.sound(delay_ms, start_s, hz, length_s, sounding_s, kind); });
EM_JS(void, page_printed, (const std::uint32_t* characters, int count, int pages),
      { OndeFica.printed(characters, count, pages); });
EM_JS(void, page_started, (), { OndeFica.started(); });
EM_JS(void, page_ended, (int status), { OndeFica.ended(status); });
// The emulated clock's start from the page's address ("" when not given there).
EM_JS(char*, page_clock_setting, (), {
    const text = OndeFica.clockSetting();
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// Seconds since 1970 of the local wall-clock time now.
EM_JS(double, page_local_seconds, (), {
    const now = new Date();
    return Math.floor(now.getTime() / 1000) - now.getTimezoneOffset() * 60;
});

namespace ondefica {

namespace {

// The speaker: each sound goes to the page with how far ahead of real time it starts.
class WebSpeaker final : public SoundSink {
  public:
    explicit WebSpeaker(const Micros& real_offset, Micros (*real_now)())
        : offset_(real_offset), real_now_(real_now) {}
    void sound(const Sound& s) override {
        const double delay_ms = static_cast<double>(s.start - offset_ - real_now_()) / 1000.0;
        const int kind = s.kind == Sound::Kind::note ? 0 : s.kind == Sound::Kind::rest ? 1 : 2;
        page_sound(delay_ms, static_cast<double>(s.start) / 1e6, s.frequency_hz,
                   static_cast<double>(s.length) / 1e6, static_cast<double>(s.sounding) / 1e6,
                   kind);
    }

  private:
    const Micros& offset_;
    Micros (*real_now_)();
};

Micros real_micros() {
    static const double start = page_now();
    return static_cast<Micros>((page_now() - start) * 1000.0);
}

class WebHost final : public Host {
  public:
    WebHost() : speaker_(offset_, &real_micros) {}

    SoundSink* speaker() override { return &speaker_; }

    void set_printer(WebPrinter* printer) { printer_ = printer; }
    void set_screen(const Screen* screen) { screen_ = screen; }

    void key(KeyPress press) { keys_.push_back(press); }
    void set_hidden(bool hidden) { hidden_ = hidden; }

    void advance(Micros now, bool, const Screen& screen, Devices& devices) override {
        if (printer_) printer_->tick(now);
        if (hidden_) pause(screen);
        Micros ahead = (now - offset_) - real_micros();
        // The machine runs a little ahead, then sleeps until real time has caught up; a
        // key ends the sleep at once, so that it reaches the machine when it arrives.
        if (ahead > 30000) {
            present(screen, false);
            while (ahead > 1000 && keys_.empty() && !hidden_) {
                page_wait(static_cast<double>(std::min<Micros>(ahead, 100000)) / 1000.0);
                ahead = (now - offset_) - real_micros();
            }
            if (hidden_) pause(screen);
        } else if (ahead < -250000) {
            offset_ += ahead;  // far behind (a slow step): do not race to catch up
        }
        while (!keys_.empty()) {
            devices.key_arrived(keys_.front());
            keys_.pop_front();
        }
        present(screen, false);
    }

    void program_ended(const Screen& screen) override {
        if (printer_) printer_->end_print();
        present(screen, true);
    }

    const Screen* screen() const { return screen_; }

  private:
    // While the tab is hidden the machine stands still; on its return real time that
    // passed meanwhile is not made up.
    void pause(const Screen& screen) {
        present(screen, true);
        const Micros start = real_micros();
        while (hidden_) page_wait(60000);
        offset_ -= real_micros() - start;
        keys_.clear();  // nothing typed into a hidden page counts
    }

    void present(const Screen& screen, bool force) {
        const Micros real = real_micros();
        if (!force && real - last_present_ < 16000) return;
        const bool changed = screen.mode() != shown_mode_ || screen.memory() != shown_;
        if (!force && !changed) return;
        last_present_ = real;
        shown_ = screen.memory();
        shown_mode_ = screen.mode();
        const RgbImage image = display_image(screen.memory(), screen.mode());
        page_show(image.pixels.data(), screen.mode());
    }

    WebSpeaker speaker_;
    WebPrinter* printer_ = nullptr;
    const Screen* screen_ = nullptr;
    std::deque<KeyPress> keys_;
    bool hidden_ = false;
    Micros offset_ = 0;
    Micros last_present_ = -1000000;
    DisplayMemory shown_{};
    int shown_mode_ = 0;
};

WebHost* the_host = nullptr;

void deliver_page(const DotMatrixPrinter& paper) {
    // Each character as one word: page (8 bits), line (7), column (7), style (4), and its
    // code in a second word.
    std::vector<std::uint32_t> words;
    for (const PrintedCharacter& c : paper.characters()) {
        const std::uint32_t style =
            (c.style.double_strike ? 1u : 0u) | (c.style.emphasized ? 2u : 0u) |
            (c.style.double_width ? 4u : 0u) | (c.style.letter_quality ? 8u : 0u);
        words.push_back(static_cast<std::uint32_t>(c.page) << 24 |
                        static_cast<std::uint32_t>(c.line) << 16 |
                        static_cast<std::uint32_t>(c.column) << 8 | style);
        words.push_back(c.code);
    }
    page_printed(words.data(), static_cast<int>(paper.characters().size()), paper.page_count());
}

}  // namespace

}  // namespace ondefica

// ---- what the page calls

extern "C" {

// A key press: a character, or character 0 and a PC scan code.
EMSCRIPTEN_KEEPALIVE void ondefica_key(int ch, int scan) {
    if (ondefica::the_host)
        ondefica::the_host->key(
            {static_cast<std::uint8_t>(ch & 0xFF), static_cast<std::uint8_t>(scan & 0xFF)});
}

// A typed character (a Unicode code point): its code page 860 byte, if it has one.
EMSCRIPTEN_KEEPALIVE int ondefica_char(int code_point) {
    if (!ondefica::the_host || code_point < 32) return 0;
    char utf8[5] = {};
    const auto c = static_cast<std::uint32_t>(code_point);
    if (c < 0x80) {
        utf8[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (c >> 6));
        utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        utf8[0] = static_cast<char>(0xE0 | (c >> 12));
        utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        return 0;
    }
    const ondefica::Cp860Conversion converted = ondefica::utf8_to_cp860(utf8);
    if (!converted.ok() || converted.bytes.size() != 1) return 0;
    const auto byte = static_cast<std::uint8_t>(converted.bytes[0]);
    if (byte < 32) return 0;
    ondefica::the_host->key({byte, 0});
    return 1;
}

EMSCRIPTEN_KEEPALIVE void ondefica_hidden(int hidden) {
    if (ondefica::the_host) ondefica::the_host->set_hidden(hidden != 0);
}

// The display's layout for a space in device pixels: width, height, enlargement across
// and down, smooth (0 or 1).
EMSCRIPTEN_KEEPALIVE const int* ondefica_layout(int width, int height) {
    static int out[5];
    const ondefica::DisplayLayout l = ondefica::display_layout(width, height);
    out[0] = l.width;
    out[1] = l.height;
    out[2] = l.enlarge_x;
    out[3] = l.enlarge_y;
    out[4] = l.smooth ? 1 : 0;
    return out;
}

// For the tests and the page: the display memory, the mode and the text rows.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* ondefica_display_memory() {
    const ondefica::Screen* s = ondefica::the_host ? ondefica::the_host->screen() : nullptr;
    return s ? s->memory().data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int ondefica_display_mode() {
    const ondefica::Screen* s = ondefica::the_host ? ondefica::the_host->screen() : nullptr;
    return s ? s->mode() : 0;
}

EMSCRIPTEN_KEEPALIVE const char* ondefica_screen_text() {
    static std::string text;
    text.clear();
    const ondefica::Screen* s = ondefica::the_host ? ondefica::the_host->screen() : nullptr;
    if (s)
        for (const std::string& row : ondefica::screen_text(*s)) text.append(row).append("\n");
    return text.c_str();
}

// The 256 glyphs of the display font, 8 bytes each: the printer's page is drawn with them.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* ondefica_font() {
    return ondefica::font_cp860[0].data();
}

}  // extern "C"

int main() {
    using namespace ondefica;
    static WebHost host;
    the_host = &host;
    Machine machine(host, "/data");
    host.set_screen(&machine.screen);
    auto printer = std::make_unique<WebPrinter>(&deliver_page);
    host.set_printer(printer.get());
    machine.devices.set_printer(std::move(printer));

    long long clock = static_cast<long long>(page_local_seconds());
    char* setting = page_clock_setting();
    if (setting[0] != '\0') {
        if (const auto given = parse_clock(setting))
            clock = *given;
        else
            std::fprintf(stderr, "ondefica: the clock '%s' is not YYYY-MM-DD HH:MM:SS\n", setting);
    }
    std::free(setting);
    machine.devices.set_clock_start(clock);

    auto app = std::make_unique<App>(machine);
    page_started();
    const int status = run_program(*app, start_up);
    host.program_ended(machine.screen);
    page_ended(status);
    return status;
}
