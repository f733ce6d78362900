#include "machine/devices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "machine/data_files.h"
#include "machine/printer_commands.h"

namespace ondefica {

namespace {

constexpr std::size_t music_queue_limit = 32;
constexpr double ticks_per_second = 18.2;

bool is_cursor_scan(std::uint8_t scan) {
    return scan == scan_up || scan == scan_left || scan == scan_right || scan == scan_down;
}

int event_of_scan(std::uint8_t scan) {
    switch (scan) {
        case scan_up:
            return event_up;
        case scan_left:
            return event_left;
        case scan_right:
            return event_right;
        default:
            return event_down;
    }
}

std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

struct Devices::RecordFile {
    std::vector<std::uint8_t> bytes;
    std::size_t length = 0;
};

Devices::Devices(TimeMeter& meter) : meter_(meter) {}
Devices::~Devices() = default;

// ---- keyboard

std::string Devices::poll_key() {
    meter_.spend(cost::poll, buffer_.empty());
    if (buffer_.empty()) return {};
    const KeyPress k = buffer_.front();
    buffer_.pop_front();
    if (k.ch != 0) return std::string(1, static_cast<char>(k.ch));
    return std::string{'\0', static_cast<char>(k.scan)};
}

void Devices::key_arrived(KeyPress press) {
    if (press.ch == 0 && is_cursor_scan(press.scan)) {
        Trap& trap = *key_trap(event_of_scan(press.scan));
        if (trap.on) {
            // A second press before the handler has run waits like one held during it.
            if (trap.running || trap.pending)
                trap.held = true;
            else
                trap.pending = true;
            return;
        }
    }
    if (buffer_.size() < type_ahead_keys) buffer_.push_back(press);
}

// ---- events

Devices::Trap* Devices::key_trap(int event) {
    if (event < event_up || event > event_down) return nullptr;
    return &key_traps_[static_cast<std::size_t>(event - event_up)];
}

void Devices::arm_key_trap(int event, Handler handler) {
    meter_.spend(cost::call);
    if (Trap* t = key_trap(event)) t->handler = std::move(handler);
}

void Devices::key_trap_on(int event) {
    meter_.spend(cost::call);
    if (Trap* t = key_trap(event)) t->on = true;
}

void Devices::key_trap_off(int event) {
    meter_.spend(cost::call);
    if (Trap* t = key_trap(event)) {
        t->on = false;
        t->pending = false;
        t->held = false;
    }
}

bool Devices::key_trap_is_on(int event) const {
    const auto i = static_cast<std::size_t>(event - event_up);
    return i < key_traps_.size() && key_traps_[i].on;
}

void Devices::arm_timer_trap(int seconds, Handler handler) {
    meter_.spend(cost::call);
    // A period of at least a second: the ticks of a shorter one could never all be raised.
    timer_period_ = static_cast<Micros>(std::max(seconds, 1)) * 1000000;
    timer_.handler = std::move(handler);
}

void Devices::timer_trap_on() {
    meter_.spend(cost::call);
    if (timer_.on) return;
    timer_.on = true;
    next_tick_ = meter_.now() + timer_period_;
}

void Devices::timer_trap_off() {
    meter_.spend(cost::call);
    timer_.on = false;
    timer_.pending = false;
    timer_.held = false;
}

void Devices::time_passed(Micros now) {
    if (printer_) printer_->time_passed(now);
    if (!timer_.on || now < next_tick_) return;
    if (timer_.running)
        timer_.held = true;
    else
        timer_.pending = true;
    while (next_tick_ <= now) next_tick_ += timer_period_;
}

void Devices::run_trap(Trap& trap) {
    trap.pending = false;
    trap.running = true;
    struct Done {
        Trap& trap;
        bool returned = false;
        ~Done() {
            trap.running = false;
            // One press held during the run is delivered after the return, if the handler
            // left its event on; a handler that leaves its screen drops it.
            if (returned && trap.on && trap.held) trap.pending = true;
            trap.held = false;
        }
    } done{trap};
    const Handler handler = trap.handler;  // the handler may re-arm its own trap
    handler();
    done.returned = true;
}

void Devices::run_pending_events() {
    for (bool ran = true; ran;) {
        ran = false;
        for (Trap& t : key_traps_) {
            if (t.pending && !t.running && t.on) {
                if (t.handler) {
                    run_trap(t);
                    ran = true;
                    break;
                }
                t.pending = false;
            }
        }
        if (!ran && timer_.pending && !timer_.running && timer_.on && timer_.handler) {
            run_trap(timer_);
            ran = true;
        }
    }
}

// ---- error trap

void Devices::arm_error_trap(Handler handler) {
    meter_.spend(cost::call);
    error_handler_ = std::move(handler);
}

void Devices::raise_error() {
    if (!error_handler_ || error_running_)
        throw std::runtime_error("a failing operation with no error handler to meet it");
    error_running_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{error_running_};
    const Handler handler = error_handler_;
    handler();
}

// ---- record files

bool Devices::open_record_file(std::string_view name, std::size_t record_length,
                               std::size_t byte_limit) {
    meter_.spend(cost::record);
    close_record_file();
    const auto path = data_file_path(data_folder_, name);
    if (!path || record_length == 0) return false;
    auto file = std::make_unique<RecordFile>();
    if (read_data_file(*path, byte_limit, file->bytes) != DataFileRead::ok) return false;
    file->length = record_length;
    record_file_ = std::move(file);
    record_.assign(record_length, ' ');
    return true;
}

bool Devices::read_record(long n) {
    meter_.spend(cost::record);
    if (!record_file_ || n < 1) return false;
    const std::size_t length = record_file_->length;
    const auto& bytes = record_file_->bytes;
    record_.assign(length, ' ');
    // Compared in records first, so that a huge record number cannot wrap to a real one.
    const auto index = static_cast<std::size_t>(n - 1);
    const std::size_t offset = index * length;
    if (index < (bytes.size() + length - 1) / length) {
        const std::size_t available = std::min(length, bytes.size() - offset);
        std::memcpy(record_.data(), bytes.data() + offset, available);
    }
    return true;
}

void Devices::close_record_file() {
    meter_.spend(cost::call);
    record_file_.reset();
}

long Devices::record_count() const {
    if (!record_file_) return 0;
    const std::size_t length = record_file_->length;
    return static_cast<long>((record_file_->bytes.size() + length - 1) / length);
}

// ---- printer

bool Devices::send_to_printer(std::string_view bytes) {
    for (const char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        meter_.spend(cost::character);
        if (!printer_ || !printer_->ready() || !printer_->send(b)) return false;
        at_line_start_ = b == '\n';
        // The print position counts printable characters since the last line end;
        // control sequences take no room on paper.
        if (escape_left_ < 0) {
            // the command byte after ESC: how many parameter bytes follow
            // (the port cannot measure a command of variable length: it counts none)
            escape_command_ = b;
            escape_left_ = std::max(0, escape_parameter_count(b));
        } else if (escape_left_ > 0) {
            --escape_left_;
            if (escape_command_ == 'W') double_width_ = b == '1' || b == 1;
        } else if (b == printer_escape) {
            escape_left_ = -1;
        } else if (b == '\r' || b == '\n' || b == '\f') {
            print_position_ = 0;
        } else if (b >= 32) {
            ++print_position_;
        }
    }
    return true;
}

bool Devices::printer_back_on_line() {
    if (!printer_failed_) return true;
    if (printer_ && printer_->next_print_on_fresh_paper()) {
        escape_left_ = 0;
    } else {
        // What a broken-off print left unfinished: the rest of a control sequence (zeros:
        // the header sets every mode it uses again), its line, double width.
        std::string rest;
        if (escape_left_ < 0) rest = "W0";
        if (escape_left_ > 0) rest.assign(static_cast<std::size_t>(escape_left_), '0');
        if (!send_to_printer(rest) || (!at_line_start_ && !send_to_printer("\r\n")) ||
            (double_width_ && !send_to_printer("\x1bW0"))) {
            raise_error();
            return false;
        }
    }
    printer_failed_ = false;
    double_width_ = false;
    at_line_start_ = true;
    print_position_ = 0;
    return true;
}

void Devices::printer_print(std::string_view text, bool ends_line) {
    meter_.spend(cost::call);
    if (!printer_back_on_line()) return;
    std::string bytes(text);
    if (ends_line) bytes += "\r\n";
    if (!send_to_printer(bytes)) {
        printer_failed_ = true;
        raise_error();  // the rest of this call is dropped
    }
}

void Devices::tab_to(int column) {
    if (!printer_back_on_line()) return;
    const int blanks = column - 1 - print_position_;
    if (blanks > 0)
        printer_print(std::string(static_cast<std::size_t>(blanks), ' '), false);
    else
        meter_.spend(cost::call);  // nothing to send, but the call still costs time
}

// ---- speaker

double note_frequency(int octave, int semitone) {
    const int from_middle_c = (octave - 3) * 12 + semitone;
    return 261.6255653 * std::pow(2.0, from_middle_c / 12.0);
}

std::optional<MusicScore> parse_music(std::string_view s, MusicSettings& settings,
                                      std::string* error) {
    MusicSettings st = settings;
    MusicScore score;
    std::size_t i = 0;
    const auto fail = [&](const char* what) -> std::optional<MusicScore> {
        if (error) *error = std::string(what) + " at character " + std::to_string(i + 1);
        return std::nullopt;
    };
    const auto upper = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
    const auto number = [&](int& v) {
        const std::size_t start = i;
        long n = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 6)
            n = n * 10 + (s[i++] - '0');
        v = static_cast<int>(n);
        return i > start;
    };
    const auto add_note = [&](double freq, int length, int dots) {
        // Each dot adds half of what the one before added (any number of dots).
        double part = 240.0 / (st.tempo * length);
        double seconds = part;
        for (int d = 0; d < dots; ++d) seconds += (part /= 2);
        const auto micros = static_cast<Micros>(std::llround(seconds * 1e6));
        Micros sounding = micros;
        if (freq > 0) {
            if (st.style == MusicSettings::Style::normal) sounding = micros * 7 / 8;
            if (st.style == MusicSettings::Style::staccato) sounding = micros * 3 / 4;
        } else {
            sounding = 0;
        }
        score.notes.push_back({freq, micros, sounding});
    };
    const auto dots = [&] {
        int d = 0;
        while (i < s.size() && s[i] == '.') ++d, ++i;
        return d;
    };
    while (i < s.size()) {
        const char c = upper(s[i]);
        if (c == ' ' || c == ';') {
            ++i;
            continue;
        }
        ++i;
        int n = 0;
        switch (c) {
            case 'M': {
                if (i >= s.size()) return fail("M without a letter");
                const char m = upper(s[i++]);
                if (m == 'B')
                    st.background = true, score.background = true;
                else if (m == 'F')
                    st.background = false, score.background = false;
                else if (m == 'N')
                    st.style = MusicSettings::Style::normal;
                else if (m == 'L')
                    st.style = MusicSettings::Style::legato;
                else if (m == 'S')
                    st.style = MusicSettings::Style::staccato;
                else
                    return fail("unknown M command");
                break;
            }
            case 'T':
                if (!number(n) || n < 32 || n > 255) return fail("tempo out of 32..255");
                st.tempo = n;
                break;
            case 'L':
                if (!number(n) || n < 1 || n > 64) return fail("length out of 1..64");
                st.length = n;
                break;
            case 'O':
                if (!number(n) || n > 6) return fail("octave out of 0..6");
                st.octave = n;
                break;
            case '>':
                st.octave = std::min(6, st.octave + 1);
                break;
            case '<':
                st.octave = std::max(0, st.octave - 1);
                break;
            case 'P': {
                if (!number(n) || n < 1 || n > 64) return fail("rest length out of 1..64");
                add_note(0, n, dots());
                break;
            }
            case 'N': {
                if (!number(n) || n > 84) return fail("note number out of 0..84");
                if (n == 0)
                    add_note(0, st.length, dots());
                else
                    add_note(note_frequency((n - 1) / 12, (n - 1) % 12), st.length, dots());
                break;
            }
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G': {
                static constexpr int semitones[] = {9, 11, 0, 2, 4, 5, 7};
                int semitone = semitones[c - 'A'];
                if (i < s.size() && (s[i] == '+' || s[i] == '#'))
                    ++semitone, ++i;
                else if (i < s.size() && s[i] == '-')
                    --semitone, ++i;
                int length = st.length;
                if (number(n)) {
                    if (n < 1 || n > 64) return fail("note length out of 1..64");
                    length = n;
                }
                add_note(note_frequency(st.octave, semitone), length, dots());
                break;
            }
            default:
                return fail("unknown music command");
        }
    }
    settings = st;
    return score;
}

void Devices::drop_played() const {
    const Micros now = meter_.now();
    while (!queue_.empty() && queue_.front().end <= now) queue_.pop_front();
}

int Devices::notes_pending() const {
    meter_.spend(cost::clock_read);  // like every service call, asking costs a little time
    drop_played();
    return static_cast<int>(queue_.size());
}

void Devices::wait_for_queue_room() {
    drop_played();
    while (queue_.size() >= music_queue_limit) {
        meter_.spend(std::max<Micros>(1, queue_.front().end - meter_.now()));
        drop_played();
    }
}

void Devices::queue_sound(double frequency_hz, Micros length, Micros sounding, Sound::Kind kind) {
    wait_for_queue_room();
    const Micros start = std::max(queue_end_, meter_.now());
    queue_end_ = start + length;
    queue_.push_back({start, queue_end_});
    if (sound_sink_) sound_sink_->sound({start, length, sounding, frequency_hz, kind});
}

void Devices::play_music(std::string_view commands) {
    meter_.spend(cost::call);
    std::string error;
    const auto score = parse_music(commands, music_, &error);
    if (!score) throw std::invalid_argument("music string refused: " + error);
    for (const auto& note : score->notes)
        queue_sound(note.frequency_hz, note.length, note.sounding,
                    note.frequency_hz > 0 ? Sound::Kind::note : Sound::Kind::rest);
    if (!music_.background && queue_end_ > meter_.now()) meter_.spend(queue_end_ - meter_.now());
}

void Devices::play_tone(double hertz, double ticks) {
    meter_.spend(cost::call);
    const auto length = static_cast<Micros>(std::llround(ticks / ticks_per_second * 1e6));
    queue_sound(hertz, length, length, Sound::Kind::tone);
    if (!music_.background && queue_end_ > meter_.now()) meter_.spend(queue_end_ - meter_.now());
}

void Devices::beep() {
    play_tone(800, 0.25 * ticks_per_second);
}

// ---- clock and chance

std::int64_t Devices::wall_now_seconds(double* fraction) {
    meter_.spend(cost::clock_read);
    const Micros now = meter_.now();
    if (fraction) *fraction = static_cast<double>(now % 1000000) / 1e6;
    return clock_start_ + now / 1000000;
}

double Devices::seconds_since_midnight() {
    double fraction = 0;
    const std::int64_t s = wall_now_seconds(&fraction);
    return static_cast<double>(((s % 86400) + 86400) % 86400) + fraction;
}

std::string Devices::date_text() {
    const std::time_t t = static_cast<std::time_t>(wall_now_seconds(nullptr));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900);
    return text;
}

std::string Devices::time_text() {
    const std::time_t t = static_cast<std::time_t>(wall_now_seconds(nullptr));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

double Devices::random_unit() {
    meter_.spend(cost::clock_read);
    return static_cast<double>(splitmix(random_state_) >> 11) * 0x1.0p-53;
}

void Devices::seed_random(double seed) {
    meter_.spend(cost::clock_read);
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    random_state_ = bits ^ 0x5DEECE66Dull;
    splitmix(random_state_);
}

void Devices::busy_wait(long steps) {
    if (steps > 0) meter_.spend(steps * cost::busy_step);
}

void Devices::busy_wait_after_print(long steps) {
    // Step by step in slices of a millisecond's worth: the same time in all as busy_wait.
    constexpr long slice = 1000 / cost::busy_step + 1;
    for (long left = steps; left > 0; left -= slice) {
        meter_.spend(std::min(left, slice) * cost::busy_step);
        if (printer_ && printer_->take_lost_print()) {
            raise_error();
            return;
        }
    }
}

void Devices::exit_to_system() {
    throw ProgramExit{0};
}

}  // namespace ondefica
