// The topic files: the first record of an entry, the file of a category (their records
// are laid out in record_layouts.h).
#pragma once

#include <string_view>

#include "program/tables/record_layouts.h"

namespace ondefica {

// The first record of the text of entry 1..24 of the open topic file.
constexpr int first_record(int entry) {
    return records_per_topic * entry - 13;
}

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

}  // namespace ondefica
