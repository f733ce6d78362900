// The program's two captions, shared by the title, the main menu and printing.
#pragma once

#include <string_view>

#include "machine/cp860.h"

namespace ondefica {

// 19 characters: the year mark (1 to 8), then the title, a blank and "?" (9 to 19).
extern const std::string_view short_title_caption;

// 40 characters: the year mark, the title as above, a blank and the makers (20 to 40).
extern const std::string_view credit_caption;

// The chart screen's commands, captured at start-up as the command strip.
inline constexpr std::string_view command_strip_text =
    "L - LOCALIZAÇÃO GEOGRÁFICA    ESC - MENU PRINCIPAL"_cp;

}  // namespace ondefica
