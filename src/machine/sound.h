// The speaker's sounds as the machine queues them, and where a host takes them.
#pragma once

#include "machine/emulated_time.h"

namespace ondefica {

// One sound for the speaker: a note or tone (frequency > 0) or a rest, with its start in
// emulated time, its length and how long of it sounds.
struct Sound {
    Micros start = 0;
    Micros length = 0;
    Micros sounding = 0;
    double frequency_hz = 0;  // 0 for a rest
    enum class Kind { note, rest, tone } kind = Kind::note;
};

// Where sounds go as they are queued (a host's speaker, a log).
class SoundSink {
  public:
    virtual ~SoundSink() = default;
    virtual void sound(const Sound& s) = 0;
};

}  // namespace ondefica
