// What a host does for the emulated machine: show its display, hand over key presses, play
// its speaker and keep its time.
#pragma once

#include <string>

#include "machine/emulated_time.h"
#include "machine/screen.h"
#include "machine/sound.h"

namespace ondefica {

class Devices;

// Thrown by a host that ends the run before the program does: the script has run out, the
// window was closed.
struct HostStopped {};

class Host {
  public:
    virtual ~Host() = default;
    // Emulated time has reached `now` (`idle`: spent waiting for a key). The host delivers
    // the key presses that have arrived by then through `devices.key_arrived`, keeps pace
    // and presents the screen as it sees fit.
    virtual void advance(Micros now, bool idle, const Screen& screen, Devices& devices) = 0;
    // Where the speaker's sounds go; nothing for a silent host.
    virtual SoundSink* speaker() { return nullptr; }
    // The program has ended with this screen on show.
    virtual void program_ended(const Screen&) {}
    // A message for the user (a failed print, say), in their language: a host that shows
    // the picture shows it there for a while too; it has gone to standard error already.
    virtual void notice(const std::string&) {}
};

// A host that shows nothing and hands over no keys, for tools and tests that drive the
// machine themselves.
class SilentHost final : public Host {
  public:
    void advance(Micros, bool, const Screen&, Devices&) override {}
};

}  // namespace ondefica
