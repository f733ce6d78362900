// The questionnaire's small rules as pure functions: the step of the setup value, the
// pointer's ring, the draws and the share of right answers.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "machine/cp860.h"
#include "program/app/pointing.h"
#include "program/tables/record_layouts.h"

namespace ondefica {

// How the value chosen before a run moves: its bounds, its step and the column where
// print_number rewrites it (the sign place comes first, the digits after it).
struct SetupValueRule {
    int low;
    int high;
    int step;
    int column;
    int initial;
};

constexpr SetupValueRule setup_value_rule(bool timed) {
    // Time mode: seconds, 30..300 by tens, digits from column 14. Count mode: questions,
    // 10..30 one by one, digits at columns 32 and 33.
    return timed ? SetupValueRule{30, 300, 10, 13, 30} : SetupValueRule{10, 30, 1, 31, 10};
}

// The value after one press: `up` raises it by a step, else it is lowered; it stops at the
// bounds (a press at a bound leaves it as it was).
constexpr int setup_value_after(bool timed, int value, bool up) {
    const SetupValueRule r = setup_value_rule(timed);
    const int next = up ? value + r.step : value - r.step;
    if (next > r.high) return r.high;
    if (next < r.low) return r.low;
    return next;
}

// The prompts of row 23 before a run, with their columns: the time-limit question's, and
// the value's in count mode and in time mode (characters 24 and 25 are the arrows).
inline constexpr int prompt_row = 23;
inline constexpr std::string_view time_question_prompt = "   PRIMA « S »  OU  « N »    "_cp;
inline constexpr int time_question_column = 26;
inline constexpr std::string_view count_value_prompt = "SELECCIONAR Nº PERGUNTAS: ↑ ↓  +  ENTER"_cp;
inline constexpr int count_value_column = 20;
inline constexpr std::string_view time_value_prompt = "SELECCIONAR TEMPO: ↑ ↓  +  ENTER"_cp;
inline constexpr int time_value_column = 24;
// The prompt line's frame, (10,164)-(628,194): its inside takes a press on a prompt.
inline constexpr int prompt_frame_top = 164, prompt_frame_bottom = 194;
// The answers' rows and the pointer's column: slot k at row 10 + 2k from column 10.
inline constexpr int answer_first_row = 12;
inline constexpr int pointer_column = 10;
inline constexpr int answer_last_column = 76;

// The character of a prompt written from `column` under display x; -1 outside it.
constexpr int prompt_index(std::string_view prompt, int column, int x) {
    const int at = x / 8 - (column - 1);
    return at >= 0 && at < static_cast<int>(prompt.size()) ? at : -1;
}

// What a press at display pixel (x, y) of the time-limit question chooses: only the
// prompt's « S » and « N » (any other key chooses time mode anyway).
inline std::optional<PointerTarget> time_question_target(int x, int y) {
    if (y <= prompt_frame_top || y >= prompt_frame_bottom) return std::nullopt;
    const int at = prompt_index(time_question_prompt, time_question_column, x);
    for (const char letter : {'S', 'N'}) {
        const std::size_t mark = time_question_prompt.find(letter);  // "« S »": two each side
        if (at >= static_cast<int>(mark) - 2 && at <= static_cast<int>(mark) + 2)
            return PointerTarget{{}, KeyPress{static_cast<std::uint8_t>(letter), 0}};
    }
    return std::nullopt;
}

// What a press at (x, y) of the value's screen chooses: the prompt's up arrow, down arrow
// (half a cell around each takes it too; two quick presses are two steps) or ENTER.
inline std::optional<PointerTarget> setup_value_target(bool timed, int x, int y) {
    if (y <= prompt_frame_top || y >= prompt_frame_bottom) return std::nullopt;
    const std::string_view prompt = timed ? time_value_prompt : count_value_prompt;
    const int column = timed ? time_value_column : count_value_column;
    for (const auto& [arrow, key] : {std::pair{'\x18', key_up}, std::pair{'\x19', key_down}}) {
        const int left = (column - 1 + static_cast<int>(prompt.find(arrow))) * 8;
        if (x >= left - 4 && x < left + 12) return PointerTarget{{}, key, false, true};
    }
    const std::size_t enter = prompt.find("ENTER");
    const int at = prompt_index(prompt, column, x);
    if (at >= static_cast<int>(enter) && at < static_cast<int>(enter) + 5)
        return PointerTarget{{}, key_enter};
    return std::nullopt;
}

// What a press at (x, y) of the answer wait chooses: an answer's row, from the pointer's
// column to the answer's end, with half the blank rows around it (the up or down presses
// that bring the pointer there the shorter way round the ring, or Enter on the marked one).
inline std::optional<PointerTarget> answer_target(int pointer, int x, int y) {
    if (x < (pointer_column - 1) * 8 || x >= answer_last_column * 8) return std::nullopt;
    const int top = (answer_first_row - 1) * 8 - 4;  // half of row 11
    if (y < top || y >= top + 3 * 16) return std::nullopt;
    const int slot = (y - top) / 16 + 1;
    const int ahead = (slot - pointer + 3) % 3;
    PointerTarget t;
    if (ahead == 1) t.moves = {key_down};
    if (ahead == 2) t.moves = {key_up};
    t.choose = key_enter;
    t.double_enters = true;
    return t;
}

// The answer pointer runs over the slots 1..3 as a ring.
constexpr int pointer_after(int pointer, bool up) {
    if (up) return pointer == 1 ? 3 : pointer - 1;
    return pointer == 3 ? 1 : pointer + 1;
}

// The record of the question's text drawn by a chance number in [0, 1): 1, 5, ..., 317.
constexpr int question_record_from(double unit) {
    return static_cast<int>(unit * questions_in_file) * records_per_question + 1;
}

// The record offsets (1..3 from the question's record) shown in slots 1, 2 and 3: each slot
// is drawn by chance, and all three are drawn again until they differ. `unit` gives chance
// numbers in [0, 1). Entry 0 is unused.
template <class Unit>
std::array<int, 4> draw_answer_offsets(Unit&& unit) {
    std::array<int, 4> offsets{};
    do {
        for (std::size_t slot = 1; slot <= 3; ++slot)
            offsets[slot] = static_cast<int>(unit() * 3) + 1;
    } while (offsets[1] == offsets[2] || offsets[1] == offsets[3] || offsets[2] == offsets[3]);
    return offsets;
}

// The whole percentage of right answers; 0 when none was right (also with no answer).
constexpr int result_percentage(int right, int wrong) {
    if (right <= 0) return 0;
    return 100 * right / (right + wrong);
}

}  // namespace ondefica
