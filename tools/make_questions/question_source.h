// Reading the questionnaire's source text and turning it into the records of the
// question file: 62 bytes of code page 860 per record, four records per question
// (the question, the right answer, two wrong answers), each text blank-padded.
//
// The source is UTF-8, one block of four lines per question, blocks separated by
// blank lines; a line starting with '#' is a comment and is skipped wherever it stands:
//
//   ? the question
//   + the right answer
//   - a wrong answer
//   - another wrong answer
//
// A block is also read as one page of the atlas's time (period_check.h): a later year
// or a country of later times in the question or any answer refuses the source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "program/tables/record_layouts.h"

namespace ondefica {

// The outcome of reading a source: the records on success; otherwise the 1-based
// line that is at fault and why. `records` is empty whenever `error_line` is set.
struct QuestionFileBuild {
    std::string records;
    int error_line = 0;  // 0 when the source was accepted
    std::string reason;
    bool ok() const { return error_line == 0; }
};

// Checks the whole source and builds the records of its questions, in source order.
// The source must hold exactly `required_questions` blocks.
QuestionFileBuild build_question_file(std::string_view source,
                                      int required_questions = questions_in_file);

}  // namespace ondefica
