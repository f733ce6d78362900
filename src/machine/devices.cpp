// The devices' construction, the speaker's queue of sounds, the clock and chance, busy waits
// and the way out to the system.
#include "machine/devices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace ondefica {

namespace {

constexpr std::size_t music_queue_limit = 32;
constexpr double ticks_per_second = 18.2;

std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Devices::Devices(TimeMeter& meter) : meter_(meter) {}
Devices::~Devices() = default;

// ---- speaker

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

void Devices::exit_to_system() {
    throw ProgramExit{0};
}

}  // namespace ondefica
