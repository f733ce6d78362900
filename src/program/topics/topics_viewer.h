// The text page's key line, which the page and the printing write.
#pragma once

#include <string_view>

#include "machine/cp860.h"

namespace ondefica {

class Screen;

// Where the text page's key line (and the status lines that take its place) starts.
inline constexpr int key_line_row = 22;
inline constexpr int key_line_column = 8;
// Writes `line` in the key line, from its first column, and ends the line.
void write_key_line(Screen& s, std::string_view line);

// The text page's key line, as the page and the printer fault handler write it.
inline constexpr std::string_view viewer_key_line =
    "L - LOCALIZAÇÃO GEOGRÁFICA      I - IMPRIMIR TEXTO      ESC - MENU"_cp;
// The shorter form written after a finished print.
inline constexpr std::string_view printed_key_line =
    "L - LOCALIZAÇÃO GEOGRÁFICA     I - IMPRIMIR TEXTO     ESC - MENU"_cp;

static_assert(viewer_key_line.size() == 66);
static_assert(printed_key_line.size() == 64);

}  // namespace ondefica
