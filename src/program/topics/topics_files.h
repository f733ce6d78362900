// The topic files and the text page's shared texts.
#pragma once

#include <string_view>

#include "machine/cp860.h"

namespace ondefica {

class Screen;

inline constexpr std::size_t topic_record_length = 72;
inline constexpr int records_per_topic = 14;
// The whole of a category's file: 24 topics; bytes past it are never read.
inline constexpr std::size_t topic_file_bytes =
    std::size_t{24} * static_cast<std::size_t>(records_per_topic) * topic_record_length;

// The first record of the text of entry 1..24 of the open topic file.
constexpr int first_record(int entry) {
    return records_per_topic * entry - 13;
}

// Where the text page's key line (and the status lines that take its place) starts.
inline constexpr int key_line_row = 22;
inline constexpr int key_line_column = 8;
// Writes `line` in the key line, from its first column, and ends the line.
void write_key_line(Screen& s, std::string_view line);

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
