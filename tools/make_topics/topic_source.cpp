#include "topic_source.h"

#include <cstdio>
#include <vector>

#include "machine/cp860.h"
#include "period_check.h"
#include "program/tables/place_catalogue.h"

namespace ondefica::topic_source {
namespace {

struct SourceLine {
    int number;
    std::string_view text;
};

std::vector<SourceLine> split_lines(std::string_view source) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (source.starts_with(bom)) source.remove_prefix(bom.size());
    std::vector<SourceLine> lines;
    int number = 0;
    while (!source.empty()) {
        const auto end = source.find('\n');
        std::string_view text = source.substr(0, end);
        if (text.ends_with('\r')) text.remove_suffix(1);
        lines.push_back({++number, text});
        if (end == std::string_view::npos) break;
        source.remove_prefix(end + 1);
    }
    return lines;
}

bool is_blank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}
bool is_comment(std::string_view text) {
    return text.starts_with('#');
}
bool is_heading(std::string_view text) {
    return text.starts_with('=');
}

std::string code_point_name(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Converts one text line, or says what is wrong with it.
std::optional<std::string> convert_text_line(std::string_view text, std::string& bytes) {
    bytes.clear();
    std::size_t i = 0;
    int position = 0;
    while (i < text.size()) {
        ++position;
        const char32_t c = utf8_next(text, i);
        const std::string where = "character " + std::to_string(position);
        if (c == 0xFFFFFFFF) return where + " is not valid UTF-8";
        if (c == U'\t') return where + " is a tab";
        if (c < 0x20 || c == 0x7F)
            return where + " is a control character (" + code_point_name(c) + ")";
        const auto b = cp860_from_unicode(c);
        if (!b) return where + " (" + code_point_name(c) + ") is not in code page 860";
        // The display symbols of the low codes would reach the printer as control codes.
        if (*b < 0x20 || *b == 0x7F)
            return where + " (" + code_point_name(c) + ") becomes a control code in code page 860";
        bytes.push_back(static_cast<char>(*b));
    }
    if (position > max_line_length)
        return "line is " + std::to_string(position) + " characters long, at most " +
               std::to_string(max_line_length) + " allowed";
    return std::nullopt;
}

CompiledTopics fail(int line, std::string reason) {
    return {{}, SourceError{line, std::move(reason)}};
}

}  // namespace

CompiledTopics compile_topic_source(std::string_view source, int category) {
    if (category < 1 || category > 4) return fail(0, "category must be 1 to 4");
    const auto rows = category_rows(category);
    const auto lines = split_lines(source);

    std::string records;
    records.reserve(topic_file_bytes);
    std::string bytes;
    int topics = 0;
    std::size_t i = 0;
    while (i < lines.size()) {
        const auto& line = lines[i];
        if (is_blank(line.text) || is_comment(line.text)) {
            ++i;
            continue;
        }
        if (!is_heading(line.text)) {
            if (topics == 0) return fail(line.number, "text before the first heading");
            return fail(line.number, "text after the " + std::to_string(records_per_topic) +
                                         " lines of \"" + cp860_to_utf8(rows[topics - 1].name) +
                                         "\" (a topic has exactly " +
                                         std::to_string(records_per_topic) + " lines)");
        }
        if (topics == topics_per_file)
            return fail(line.number, "more than " + std::to_string(topics_per_file) + " topics");
        const std::string expected = cp860_to_utf8(rows[topics].name);
        bool named = false;
        if (line.text.starts_with("= ")) {
            const auto name = utf8_to_cp860(line.text.substr(2));
            named = name.ok() && name.bytes == rows[topics].name;
        }
        if (!named)
            return fail(line.number, "heading of topic " + std::to_string(topics + 1) +
                                         " should be \"= " + expected + "\"");
        ++topics;
        const int heading_line = line.number;
        ++i;
        const std::size_t first_text_line = i;
        int count = 0;
        while (i < lines.size() && !is_blank(lines[i].text) && !is_comment(lines[i].text) &&
               !is_heading(lines[i].text)) {
            if (count == records_per_topic)
                return fail(lines[i].number, "\"" + expected + "\" has more than " +
                                                 std::to_string(records_per_topic) + " lines");
            if (auto fault = convert_text_line(lines[i].text, bytes))
                return fail(lines[i].number, *fault);
            bytes.resize(topic_record_length, ' ');
            records += bytes;
            ++count;
            ++i;
        }
        if (count != records_per_topic)
            return fail(heading_line, "\"" + expected + "\" has " + std::to_string(count) +
                                          " lines directly below its heading, " +
                                          std::to_string(records_per_topic) + " needed");
        std::vector<period_check::PageLine> page;
        for (std::size_t n = first_text_line; n < i; ++n)
            page.push_back({lines[n].number, lines[n].text});
        if (const auto findings = period_check::check_page(page); !findings.empty())
            return fail(findings.front().line, findings.front().reason);
    }
    if (topics != topics_per_file) {
        const int last = lines.empty() ? 1 : lines.back().number;
        return fail(last, "the file has " + std::to_string(topics) + " topics, " +
                              std::to_string(topics_per_file) +
                              " needed (next: \"= " + cp860_to_utf8(rows[topics].name) + "\")");
    }
    return {std::move(records), std::nullopt};
}

}  // namespace ondefica::topic_source
