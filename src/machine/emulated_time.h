// The emulated machine's time: every service costs some, and hosts are told as it passes.
#pragma once

#include <cstdint>

namespace ondefica {

// Microseconds of emulated time since the program started.
using Micros = std::int64_t;

// What the services charge their cost to.
class TimeMeter {
  public:
    virtual ~TimeMeter() = default;
    // Lets `micros` of emulated time pass; `idle` marks time spent waiting for a key.
    virtual void spend(Micros micros, bool idle = false) = 0;
    // Emulated time now.
    virtual Micros now() const = 0;
};

// A meter that only counts, for tools and tests of single services.
class CountingMeter : public TimeMeter {
  public:
    void spend(Micros micros, bool = false) override { now_ += micros; }
    Micros now() const override { return now_; }

  private:
    Micros now_ = 0;
};

// What the emulated machine's operations cost. The values set the program's pace: an empty
// keyboard poll is about a millisecond, a counted pause step about 0.3 ms.
namespace cost {
inline constexpr Micros poll = 1000;
inline constexpr Micros busy_step = 300;
inline constexpr Micros call = 200;           // any service call
inline constexpr Micros point = 1000;         // plot, erase or read one pixel
inline constexpr Micros path_command = 1000;  // one pen path
inline constexpr Micros line_pixel = 20;
inline constexpr Micros fill_byte = 10;  // a filled box, per display byte
inline constexpr Micros flood_pixel = 2;
inline constexpr Micros block_byte = 10;  // capture or place, per byte
inline constexpr Micros character = 50;
inline constexpr Micros picture = 50000;
inline constexpr Micros record = 2000;
inline constexpr Micros clock_read = 50;
inline constexpr Micros check_point = 20;
}  // namespace cost

}  // namespace ondefica
