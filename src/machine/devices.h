// The keyboard and its events, the timer, the error trap, record files, the printer, the
// speaker, the clock and chance (one file of each beside this header).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/emulated_time.h"
#include "machine/music.h"
#include "machine/pc_keys.h"
#include "machine/picture.h"
#include "machine/pointer.h"
#include "machine/printer_port.h"
#include "machine/sound.h"

namespace ondefica {

// Cursor-key events.
inline constexpr int event_up = 11;
inline constexpr int event_left = 12;
inline constexpr int event_right = 13;
inline constexpr int event_down = 14;

inline constexpr std::size_t type_ahead_keys = 15;

using Handler = std::function<void()>;

// Thrown by `exit_to_system`.
struct ProgramExit {
    int status = 0;
};

class Devices {
  public:
    explicit Devices(TimeMeter& meter);
    ~Devices();
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;

    // ---- keyboard
    // "" when no key waits, else one character or character 0 and the scan code.
    std::string poll_key();
    // A press from the host, judged against the event states of this moment.
    void key_arrived(KeyPress press);
    // Whether a press arriving now would act at once: a cursor key as its event, on and
    // neither raised nor running; any other key when none waits; nothing while a handler
    // is due or runs.
    bool key_would_act_now(KeyPress press) const;
    std::size_t keys_waiting() const { return buffer_.size(); }

    // ---- pointing devices (their events go to the program's pointer input, if any)
    void set_pointer_input(PointerInput* input) { pointer_ = input; }
    void pointer_arrived(const PointerEvent& event) {
        if (pointer_) pointer_->pointer(event, meter_.now());
    }
    // The machine's time has reached `now`; spends none.
    void feed_pointer(Micros now) {
        if (pointer_) pointer_->feed(now);
    }
    bool pointer_target_at(int x, int y) const { return pointer_ && pointer_->target_at(x, y); }
    bool pointer_settled() const { return !pointer_ || pointer_->settled(); }

    // ---- events
    void arm_key_trap(int event, Handler handler);
    void key_trap_on(int event);
    void key_trap_off(int event);
    bool key_trap_is_on(int event) const;
    // Whether the handler of any event (a cursor key's or the timer's) waits to run or runs.
    bool handler_pending() const {
        for (const Trap& t : key_traps_)
            if (t.pending) return true;
        return timer_.pending;
    }
    bool handler_running() const {
        for (const Trap& t : key_traps_)
            if (t.running) return true;
        return timer_.running;
    }
    void arm_timer_trap(int seconds, Handler handler);
    void timer_trap_on();
    void timer_trap_off();
    bool timer_trap_is_on() const { return timer_.on; }
    // Runs the handlers of pending events, like subroutine calls; called at check points.
    void run_pending_events();
    // Emulated time has reached `now`: timer ticks due by then are raised.
    void time_passed(Micros now);

    // ---- error trap
    void arm_error_trap(Handler handler);
    // Runs the error handler; without one, the failure cannot be met and ends the program.
    void raise_error();

    // ---- record files (one at a time)
    void set_data_folder(std::string folder) { data_folder_ = std::move(folder); }
    const std::string& data_folder() const { return data_folder_; }
    // False (and no file open) when the file is missing or damaged (not a regular file, a
    // read error) or the name is not a bare file name. No more than `byte_limit` bytes are
    // read: records past them read as blanks.
    static constexpr std::size_t default_record_file_limit = std::size_t{1} << 20;
    bool open_record_file(std::string_view name, std::size_t record_length,
                          std::size_t byte_limit = default_record_file_limit);
    // Record n (from 1) into the record buffer; past the end it reads as blanks. False for
    // n below 1 or with no file open.
    bool read_record(long n);
    void close_record_file();
    bool record_file_open() const { return static_cast<bool>(record_file_); }
    // Why the last record file could not be opened (none when it was).
    PictureError record_file_problem() const { return record_problem_; }
    // The record buffer: exactly the record length.
    const std::string& record() const { return record_; }
    // Records in the open file (a short last one counts).
    long record_count() const;

    // ---- printer
    void set_printer(std::unique_ptr<PrinterPort> port) { printer_ = std::move(port); }
    // Sends the text (and CR LF when it ends the line); a printer that is not ready raises
    // the error trap at the byte that could not go, and nothing more of the call is sent.
    // A busy printer is waited for in emulated time, as long as it lets.
    // The first call after such a failure first brings the printer back to a fresh line:
    // it finishes a control sequence cut short, ends a line left unfinished and switches
    // double width off, and counts print positions from 0 again.
    void printer_print(std::string_view text, bool ends_line);
    // Blanks up to the print position `column` (from 1).
    void tab_to(int column);
    int print_position() const { return print_position_; }

    // ---- speaker
    void set_sound_sink(SoundSink* sink) { sound_sink_ = sink; }
    void play_music(std::string_view commands);
    int notes_pending() const;
    void play_tone(double hertz, double ticks);
    void beep();

    // ---- clock and chance
    // Where the emulated clock starts: seconds since 1970 of the local wall-clock time.
    void set_clock_start(std::int64_t wall_seconds) { clock_start_ = wall_seconds; }
    double seconds_since_midnight();
    std::string date_text();  // "MM-DD-YYYY"
    std::string time_text();  // "HH:MM:SS"
    double random_unit();
    void seed_random(double seed);

    void busy_wait(long steps);
    // A busy wait after a print: a print lost by the printer in the meantime ends it early
    // and raises the error trap; a print still on its way at the end makes it last until
    // the print is delivered or lost.
    void busy_wait_after_print(long steps);
    [[noreturn]] void exit_to_system();

  private:
    struct Trap {
        Handler handler;
        bool on = false;
        bool pending = false;
        bool running = false;
        bool held = false;
    };
    struct Queued {
        Micros start;
        Micros end;
    };
    Trap* key_trap(int event);
    void run_trap(Trap& trap);
    void queue_sound(double frequency_hz, Micros length, Micros sounding, Sound::Kind kind);
    void wait_for_queue_room();
    void drop_played() const;
    std::int64_t wall_now_seconds(double* fraction);

    TimeMeter& meter_;
    std::deque<KeyPress> buffer_;
    PointerInput* pointer_ = nullptr;
    std::array<Trap, 4> key_traps_;
    Trap timer_;
    Micros timer_period_ = 1000000;
    Micros next_tick_ = 0;
    Handler error_handler_;
    bool error_running_ = false;

    std::string data_folder_ = ".";
    struct RecordFile {
        std::vector<std::uint8_t> bytes;
        std::size_t length = 0;
    };
    std::unique_ptr<RecordFile> record_file_;
    PictureError record_problem_ = PictureError::none;
    std::string record_;

    std::unique_ptr<PrinterPort> printer_;
    int print_position_ = 0;
    int escape_left_ = 0;  // bytes of a control sequence still to come
    std::uint8_t escape_command_ = 0;
    bool double_width_ = false;
    bool at_line_start_ = true;    // the last byte sent ended a line
    bool printer_failed_ = false;  // the last print broke off
    bool send_to_printer(std::string_view bytes);
    bool printer_back_on_line();

    SoundSink* sound_sink_ = nullptr;
    MusicSettings music_;
    mutable std::deque<Queued> queue_;
    Micros queue_end_ = 0;

    std::int64_t clock_start_ = 0;
    std::uint64_t random_state_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace ondefica
