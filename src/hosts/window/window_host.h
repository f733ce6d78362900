// The window host: the display in a resizable window, the keyboard, the speaker through the
// sound card, and emulated time kept in step with real time.
#pragma once

#include <memory>
#include <string>

#include "hosts/scaling/scaling.h"
#include "machine/host.h"
#include "machine/message.h"

namespace ondefica {

struct WindowSettings {
    int scale = 0;  // 0: as it was left, else what fits the desktop
    bool fullscreen = false;
    Scaling scaling = Scaling::sharp;
    bool fast = false;  // emulated time runs ahead of real time but while waiting for a key
    bool mute = false;
    int volume = 50;  // the speaker's loudness, 0 to 100
    std::string title = "Onde Fica?";
    // How the window's messages are put in the user's language (nothing: English).
    Translator translate = nullptr;
};

// The window host, or nothing (with the reason in `error`) when no display is available.
std::unique_ptr<Host> open_window(const WindowSettings& settings, std::string& error);

// The window host is a module of its own, loaded only when a window is made, so that a
// headless run never maps SDL and what it brings. This is its one entry: a host that the
// caller owns, or null with the reason in `error`.
inline constexpr const char* window_module_entry = "ondefica_open_window";
using WindowModuleEntry = Host* (*)(const WindowSettings& settings, std::string& error);

}  // namespace ondefica

extern "C" ondefica::Host* ondefica_open_window(const ondefica::WindowSettings& settings,
                                                std::string& error);
