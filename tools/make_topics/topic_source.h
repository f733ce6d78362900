// Reading a category's topic source: the 24 texts of the category in UTF-8, each under
// a heading with the place's catalogue name, turned into the 336 fixed-length records
// of the program's topic file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "program/tables/record_layouts.h"

namespace ondefica::topic_source {

// The printer shows 70 columns of a record, the screen 71; the text keeps to 70.
inline constexpr int max_line_length = 70;

struct SourceError {
    int line = 0;  // 1-based line of the source file
    std::string reason;
};

// Either the records of the whole file (topic_file_bytes, code page 860) or the first
// fault found in the source.
struct CompiledTopics {
    std::string records;
    std::optional<SourceError> error;
    bool ok() const { return !error.has_value(); }
};

// Source layout: lines before the first heading are blank or comments ("#" first).
// A heading is "= " followed by exactly the catalogue name of the next entry of the
// category. The 14 text lines follow directly below it; after them, up to the next
// heading, only blank lines and comments. A text line holds at most 70 characters, each
// one that code page 860 holds, and no tab or other control character. Lines may end
// in LF or CR LF; a UTF-8 byte order mark at the start is skipped. Each topic's text
// must also speak of the atlas's time (period_check.h): no later year, no later country.
CompiledTopics compile_topic_source(std::string_view source, int category);

}  // namespace ondefica::topic_source
