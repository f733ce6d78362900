#include "question_source.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/cp860.h"
#include "period_check.h"

namespace ondefica {

namespace {

std::string hex_code(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// A fault found on one line; an empty reason means none.
struct LineFault {
    std::string reason;
    explicit operator bool() const { return !reason.empty(); }
};

// Tabs and other control characters are refused anywhere outside comments: on screen
// they would move the cursor or show a stray symbol.
LineFault find_control(std::string_view line) {
    std::size_t i = 0;
    for (int column = 1; i < line.size(); ++column) {
        const char32_t c = utf8_next(line, i);
        if (c == U'\t') return {"a tab at column " + std::to_string(column)};
        if (c < 0x20 || c == 0x7F)
            return {"control character " + hex_code(c) + " at column " + std::to_string(column)};
    }
    return {};
}

// Turns the text of a line (after its two-character marker) into a padded record.
LineFault make_record(std::string_view text, std::string& record) {
    if (text.find_first_not_of(' ') == std::string_view::npos) return {"the text is empty"};
    record.clear();
    std::size_t i = 0;
    for (int column = 3; i < text.size(); ++column) {
        const std::size_t start = i;
        const char32_t c = utf8_next(text, i);
        if (c == 0xFFFFFFFF) return {"malformed UTF-8 at column " + std::to_string(column)};
        const std::string shown(text.substr(start, i - start));
        const std::optional<std::uint8_t> byte = cp860_from_unicode(c);
        if (!byte)
            return {"'" + shown + "' (" + hex_code(c) + ") at column " + std::to_string(column) +
                    " is not in code page 860"};
        if (*byte < 0x20 || *byte == 0x7F)
            return {"'" + shown + "' (" + hex_code(c) + ") at column " + std::to_string(column) +
                    " is held only by a control code"};
        record.push_back(static_cast<char>(*byte));
    }
    if (record.size() > question_record_length)
        return {"the text has " + std::to_string(record.size()) + " characters, at most " +
                std::to_string(question_record_length) + " fit a record"};
    record.resize(question_record_length, ' ');
    return {};
}

struct BlockLine {
    int number;
    std::string record;
    std::string_view text;  // the UTF-8 text after the marker, within the source
};

QuestionFileBuild refusal(int line, std::string reason) {
    QuestionFileBuild result;
    result.error_line = line;
    result.reason = std::move(reason);
    return result;
}

// Checks a finished block: its length and that its three answers differ.
std::optional<QuestionFileBuild> check_block(const std::vector<BlockLine>& block) {
    if (block.size() < records_per_question)
        return refusal(block.back().number,
                       "the block ends after " + std::to_string(block.size()) +
                           (block.size() == 1 ? " line" : " lines") +
                           "; a question needs its text, a right answer and two wrong answers");
    for (std::size_t wrong : {2, 3})
        if (block[wrong].record == block[1].record)
            return refusal(block[wrong].number, "the wrong answer is the same as the right answer");
    if (block[3].record == block[2].record)
        return refusal(block[3].number, "the two wrong answers are the same");
    // The question and its answers are one page: a later country among the wrong
    // answers is as wrong as in the question.
    std::vector<period_check::PageLine> page;
    for (const BlockLine& entry : block) page.push_back({entry.number, entry.text});
    if (const auto findings = period_check::check_page(page); !findings.empty())
        return refusal(findings.front().line, findings.front().reason);
    return std::nullopt;
}

const char* marker_fault(std::size_t position) {
    switch (position) {
        case 0:
            return "a block must start with its question ('? ')";
        case 1:
            return "the second line must be the right answer ('+ ')";
        default:
            return "the third and fourth lines must be wrong answers ('- ')";
    }
}

}  // namespace

QuestionFileBuild build_question_file(std::string_view source, int required_questions) {
    std::string records;
    std::vector<BlockLine> block;
    int questions = 0;
    int line_number = 0;

    // Ends the block in hand, at a blank line or at the end of the source.
    auto finish_block = [&]() -> std::optional<QuestionFileBuild> {
        if (block.empty()) return std::nullopt;
        if (auto fault = check_block(block)) return fault;
        if (++questions > required_questions)
            return refusal(block[0].number, "question " + std::to_string(questions) +
                                                ": the questionnaire holds only " +
                                                std::to_string(required_questions));
        for (const BlockLine& entry : block) records += entry.record;
        block.clear();
        return std::nullopt;
    };

    if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);  // a byte order mark
    std::size_t at = 0;
    while (at < source.size()) {
        std::size_t end = source.find('\n', at);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(at, end - at);
        at = end + 1;
        ++line_number;
        if (line.ends_with('\r')) line.remove_suffix(1);  // a line ending of the other kind

        if (line.starts_with('#')) continue;
        if (const LineFault fault = find_control(line)) return refusal(line_number, fault.reason);
        if (line.find_first_not_of(' ') == std::string_view::npos) {
            if (auto fault = finish_block()) return *fault;
            continue;
        }

        const char marker = line[0];
        if ((marker != '?' && marker != '+' && marker != '-') ||
            (line.size() > 1 && line[1] != ' '))
            return refusal(line_number, "a line must start with '? ', '+ ' or '- '");
        if (block.size() >= records_per_question)
            return refusal(line_number,
                           "a fifth line in the block; a blank line must end each question");
        const char expected = block.empty() ? '?' : block.size() == 1 ? '+' : '-';
        if (marker != expected) return refusal(line_number, marker_fault(block.size()));
        BlockLine entry{line_number, {}, line.substr(line.size() > 1 ? 2 : 1)};
        if (const LineFault fault = make_record(entry.text, entry.record))
            return refusal(line_number, fault.reason);
        block.push_back(std::move(entry));
    }
    if (auto fault = finish_block()) return *fault;
    if (questions < required_questions)
        return refusal(line_number == 0 ? 1 : line_number,
                       "the source holds " + std::to_string(questions) + " questions, " +
                           std::to_string(required_questions) + " are needed");
    QuestionFileBuild result;
    result.records = std::move(records);
    return result;
}

}  // namespace ondefica
