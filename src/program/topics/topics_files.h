// The topic files: their records, the first record of an entry, the file of a category.
#pragma once

#include <cstddef>
#include <string_view>

namespace ondefica {

inline constexpr std::size_t topic_record_length = 72;
inline constexpr int records_per_topic = 14;
// The whole of a category's file: 24 topics; bytes past it are never read.
inline constexpr std::size_t topic_file_bytes =
    std::size_t{24} * static_cast<std::size_t>(records_per_topic) * topic_record_length;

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
