// The questionnaire's state, set by its setup and worked on by the question loop.
#pragma once

#include <array>
#include <string>

namespace ondefica {

struct QuizState {
    int timed = 0;
    int question_count = 0;
    int time_limit = 0;
    int elapsed_seconds = 0;
    int right_count = 0;
    int wrong_count = 0;
    int answer_pointer = 1;
    int first_question_done = 0;
    std::string end_message;
    int questions_drawn = 0;
    std::array<bool, 322> used_questions{};  // by question record number 1, 5, ..., 317

    int question_record = 1;
    std::array<int, 4> answer_offsets{};        // slots 1..3
    std::array<std::string, 4> answer_texts{};  // slots 1..3
    int saved_row = 1;
    int saved_column = 1;
    int percentage = 0;
};

}  // namespace ondefica
