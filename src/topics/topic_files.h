// The topic files and the text page's shared texts.
#pragma once

#include <string_view>

#include "machine/cp860.h"

namespace ondefica {

inline constexpr std::size_t topic_record_length = 72;
inline constexpr int records_per_topic = 14;

// The topic file of category 1..4.
constexpr std::string_view topic_file(int category) {
    switch (category) {
        case 1:
            return "LOCNAT.TXT";
        case 2:
            return "ARTE.TXT";
        case 3:
            return "MONUMENT.TXT";
        default:
            return "LOCCEL.TXT";
    }
}

// The text page's key line, as the page and the printer fault handler write it.
inline constexpr std::string_view viewer_key_line =
    "L - LOCALIZAÇÃO GEOGRÁFICA      I - IMPRIMIR TEXTO      ESC - MENU"_cp;
// The shorter form written after a finished print.
inline constexpr std::string_view printed_key_line =
    "L - LOCALIZAÇÃO GEOGRÁFICA     I - IMPRIMIR TEXTO     ESC - MENU"_cp;

static_assert(viewer_key_line.size() == 66);
static_assert(printed_key_line.size() == 64);

}  // namespace ondefica
