// The four pages of instructions: 36 lines, nine a page, code page 860.
#pragma once

#include <array>
#include <string_view>

namespace ondefica {

inline constexpr int instruction_lines = 36;
inline constexpr int lines_per_page = 9;

// Line 9p - 8 to 9p (index 9p - 9 to 9p - 1) make page p.
extern const std::array<std::string_view, instruction_lines> instruction_page_text;

}  // namespace ondefica
