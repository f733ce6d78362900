// The user's folders as a Linux desktop names them: where a program keeps its state
// between runs and where pictures go; and files made without overwriting others.
#pragma once

#include <optional>
#include <string>

#include "machine/message.h"

namespace ondefica {

// The program's state folder: $XDG_STATE_HOME/ondefica, else ~/.local/state/ondefica
// (nothing without a home).
std::optional<std::string> state_folder();

// The pictures folder: XDG_PICTURES_DIR from the user-dirs file ($XDG_CONFIG_HOME, else
// ~/.config, then user-dirs.dirs), else the home folder, as the desktop itself does.
std::optional<std::string> pictures_folder();

// Makes a new file named `stem` + `extension` in `folder` (the folder too, when missing),
// or `stem`-2, -3 ... when that name is taken: never an earlier file. The path, or
// nothing with the reason in `error`; the file is left empty, open for nobody.
std::optional<std::string> create_new_file(const std::string& folder, const std::string& stem,
                                           const std::string& extension, Message& error);

// The window's place kept between runs.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
    bool operator==(const WindowPlace&) const = default;
};
std::optional<WindowPlace> read_window_place(const std::string& file);
bool write_window_place(const std::string& file, const WindowPlace& place);

}  // namespace ondefica
