// The web host: the program in a browser page. The display goes to a canvas, key presses
// and the tab's visibility come from the page, the speaker plays through the page's audio,
// the printed pages are shown on the page, and emulated time is kept in step with real time
// by sleeping in the browser while the machine is ahead.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/pacing/pacing.h"
#include "hosts/scaling/scaling.h"
#include "machine/host.h"
#include "machine/pc_keys.h"
#include "machine/picture.h"
#include "machine/pointer.h"
#include "paper/ink.h"
#include "paper/printer.h"

namespace ondefica {

// The page's own printer: always on line; each finished print is drawn on the page.
class PagePrinter final : public PageDestination {
  protected:
    bool can_start() override { return true; }
    bool deliver(const DotMatrixPrinter& paper, std::string& error) override;
};

class WebHost final : public Host {
  public:
    WebHost();
    ~WebHost() override;

    void advance(Micros now, bool idle, const Screen& screen, Devices& devices) override;
    SoundSink* speaker() override { return speaker_.get(); }
    void program_ended(const Screen& screen) override;

    // From the page: a key press, and whether the tab is hidden.
    void key(KeyPress press) { keys_.push_back(press); }
    // From the page: a pointer's press, release or wheel notches at a point of the canvas
    // (its device pixels); false for a press or release on the bands around the picture.
    bool pointer(PointerEvent::Kind kind, PointerEvent::Button button, double x, double y,
                 int clicks, int notches);
    // Whether a press at that point of the canvas would choose something now.
    bool pointer_target(double x, double y) const;
    void set_hidden(bool hidden) { hidden_ = hidden; }
    // The page's space for the display, in device pixels.
    void set_space(int width, int height);
    // The display's refresh period, as the page has measured it.
    void set_refresh(Micros refresh) { pacing_.set_refresh(refresh); }
    // The screen on show (for the page's tests), once the program has started.
    const Screen* screen() const { return screen_; }
    // Emulated time at the last step.
    Micros now() const { return now_; }

    // Microseconds of real time since the page started.
    static Micros real_micros();
    // When the emulated moment `at` is real.
    Micros real_time_of(Micros at) const { return pacing_.real_time_of(at); }
    // Before a sound: real time catches up with the emulated moment reached, so that the
    // page plays it then. A key or the tab hidden cuts the wait short.
    void catch_up();

  private:
    // Sleeps in the browser until real time reaches `due`; a key ends the sleep at once.
    void sleep_until(Micros due);
    // Lets the page take its events and paint, when the machine has not slept for a while.
    void let_page_run();
    void pause(const Screen& screen);
    void present(const Screen& screen, bool force);

    std::unique_ptr<SoundSink> speaker_;
    const Screen* screen_ = nullptr;
    std::deque<KeyPress> keys_;
    std::deque<PointerEvent> pointer_events_;  // handed to the machine at the next step
    const Devices* devices_ = nullptr;
    // The display pixel under a point of the canvas, if any.
    std::optional<DisplayPoint> display_point(double x, double y) const;
    // A key or a pointer's press waits: the machine takes it at once.
    bool input_waiting() const { return !keys_.empty() || !pointer_events_.empty(); }
    Micros now_ = 0;
    bool hidden_ = false;
    Pacing pacing_;
    Micros last_yield_ = 0;  // real time the page last had its turn
    PictureSize space_{1280, 1000};
    bool space_changed_ = false;
    PictureScaler scaler_;
    std::vector<std::uint32_t> pixels_;  // the display as 0xRRGGBB pixels
    std::vector<std::uint32_t> scaled_;
    std::uint64_t seen_changes_ = ~std::uint64_t{0};  // the display's change count last looked at
    DisplayMemory shown_{};
    int shown_mode_ = 0;
};

// The host the page talks to (one a page).
WebHost* page_host();

// The page's side of a run: the clock's start that its address gives ("relogio", as
// "YYYY-MM-DD HH:MM:SS"; "" when none), the local wall-clock time now (seconds since
// 1970), and the news that the program has started and ended.
std::string page_clock_text();
// The page names a clock setting the program refused, in its own words.
void page_clock_refused(const std::string& text);
long long page_local_time();
void page_program_started();
void page_program_ended(int status);

}  // namespace ondefica
