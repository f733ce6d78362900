// The records of the data files the program reads by record number, as the program reads
// them and the asset tools write them: the topic files and the question file.
#pragma once

#include <cstddef>
#include <string_view>

namespace ondefica {

// A topic file: 24 topics of 14 records of 72 bytes, code page 860, blank-padded.
inline constexpr std::size_t topic_record_length = 72;
inline constexpr int records_per_topic = 14;
inline constexpr int topics_per_file = 24;
// The whole of a category's file; bytes past it are never read.
inline constexpr std::size_t topic_file_bytes = static_cast<std::size_t>(topics_per_file) *
                                                static_cast<std::size_t>(records_per_topic) *
                                                topic_record_length;

// The question file: 80 questions of four 62-byte records each (the question, the right
// answer, two wrong answers), code page 860, blank-padded, read by record number from 1.
inline constexpr std::string_view question_file_name = "QUESTOES.TXT";
inline constexpr std::size_t question_record_length = 62;
inline constexpr int questions_in_file = 80;
inline constexpr int records_per_question = 4;
inline constexpr int question_file_records = questions_in_file * records_per_question;
inline constexpr long question_file_bytes =
    static_cast<long>(question_file_records) * static_cast<long>(question_record_length);

}  // namespace ondefica
