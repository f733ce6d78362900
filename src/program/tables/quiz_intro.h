// The questionnaire's four-line introduction, code page 860.
#pragma once

#include <array>
#include <string_view>

namespace ondefica {

// Lines of 64, 64, 64 and 9 characters, written at rows 8, 10, 12 and 14.
extern const std::array<std::string_view, 4> quiz_intro_text;

}  // namespace ondefica
