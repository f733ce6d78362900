// The window host: the display in a resizable window, the keyboard, the speaker through the
// sound card, and emulated time kept in step with real time.
#pragma once

#include <memory>
#include <string>

#include "machine/host.h"

namespace ondefica {

struct WindowSettings {
    int scale = 0;  // 0: as it was left, else what fits the desktop
    bool fullscreen = false;
    std::string scaling = "sharp";  // sharp, integer or smooth (see hosts/scaling)
    bool fast = false;  // emulated time runs ahead of real time but while waiting for a key
    bool mute = false;
};

// The window host, or nothing (with the reason in `error`) when no display is available.
std::unique_ptr<Host> open_window(const WindowSettings& settings, std::string& error);

}  // namespace ondefica
