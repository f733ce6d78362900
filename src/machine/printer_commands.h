// The dot-matrix printer's commands: how many parameter bytes follow each ESC command. The
// printer port counts print positions with it and the page model reads commands with it.
#pragma once

#include <cstdint>

namespace ondefica {

inline constexpr std::uint8_t printer_escape = 27;

// The parameter bytes after ESC and `command`: 0 to 3, or -1 for the commands whose length
// their own first bytes give (tab lists, page length, images, extended commands).
int escape_parameter_count(std::uint8_t command);

}  // namespace ondefica
