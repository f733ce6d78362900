// The questionnaire's small rules as pure functions: the step of the setup value, the
// pointer's ring, the draws and the share of right answers.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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
