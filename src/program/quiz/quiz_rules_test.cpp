#include "program/quiz/quiz_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "machine/screen.h"

namespace ondefica {
namespace {

TEST(QuizRules, SetupValueWalksBetweenItsBounds) {
    struct Case {
        bool timed;
        int from;
        bool up;
        int presses;
        int expected;
    };
    const Case cases[] = {
        {false, 10, true, 1, 11},  {false, 10, true, 20, 30}, {false, 10, true, 25, 30},
        {false, 10, false, 1, 10}, {false, 12, false, 5, 10}, {false, 30, false, 1, 29},
        {true, 30, true, 1, 40},   {true, 30, true, 27, 300}, {true, 30, true, 40, 300},
        {true, 30, false, 1, 30},  {true, 100, false, 1, 90}, {true, 300, false, 27, 30},
    };
    for (const Case& c : cases) {
        int value = c.from;
        for (int i = 0; i < c.presses; ++i) value = setup_value_after(c.timed, value, c.up);
        EXPECT_EQ(value, c.expected)
            << "timed " << c.timed << " from " << c.from << " up " << c.up << " x" << c.presses;
    }
}

TEST(QuizRules, TimeValuesRunByTensAndCountValuesByOnes) {
    for (const bool timed : {false, true}) {
        const SetupValueRule r = setup_value_rule(timed);
        std::vector<int> seen{r.initial};
        for (int v = r.initial; v < r.high;) seen.push_back(v = setup_value_after(timed, v, true));
        ASSERT_EQ(seen.front(), r.low);
        for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i] - seen[i - 1], r.step);
        EXPECT_EQ(seen.size(), timed ? 28u : 21u);
    }
}

// The value is rewritten with print_number at its column: the sign place there, the digits
// from the next column. The default stands at fixed columns of the value line.
TEST(QuizRules, SetupValueDigitsLandOverTheDefault) {
    // Count mode: "QUANTAS PERGUNTAS DESEJA? 10" from column 6, digits at 32 and 33.
    EXPECT_EQ(setup_value_rule(false).column + 1, 32);
    // Time mode: "QUANTO? 30  Segundos" from column 6, digits from 14, "Segundos" from 18:
    // a three-digit value ends with its trailing blank at column 17.
    const int column = setup_value_rule(true).column;
    EXPECT_EQ(column + 1, 14);
    EXPECT_EQ(column + static_cast<int>(Screen::number_text(300).size()), 17);
}

TEST(QuizRules, PointerRunsAsARing) {
    struct Case {
        int from;
        bool up;
        int expected;
    };
    const Case cases[] = {{1, true, 3},  {2, true, 1},  {3, true, 2},
                          {1, false, 2}, {2, false, 3}, {3, false, 1}};
    for (const Case& c : cases) EXPECT_EQ(pointer_after(c.from, c.up), c.expected);
}

TEST(QuizRules, QuestionRecordsAreTheFirstOfEachFour) {
    struct Case {
        double unit;
        int record;
    };
    const Case cases[] = {{0.0, 1},      {0.0124, 1},   {0.0125, 5},    {0.5, 161},
                          {0.9874, 313}, {0.9875, 317}, {0.999999, 317}};
    for (const Case& c : cases) EXPECT_EQ(question_record_from(c.unit), c.record) << c.unit;
    std::set<int> records;
    for (int i = 0; i < 8000; ++i) records.insert(question_record_from(i / 8000.0));
    EXPECT_EQ(records.size(), 80u);
    EXPECT_EQ(*records.rbegin(), question_file_records - 3);
}

// Fed every triple of one value from each third of [0, 1), the draw keeps exactly the six
// orders once each and refuses the 21 triples with a repeated offset.
TEST(QuizRules, AnswerOrderDrawKeepsOnlyTheSixOrders) {
    const double thirds[] = {0.1, 0.5, 0.9};
    std::map<std::array<int, 4>, int> orders;
    int accepted_first_time = 0;
    for (const double a : thirds)
        for (const double b : thirds)
            for (const double c : thirds) {
                // The triple under test, then a fixed order once it is refused.
                std::vector<double> units{a, b, c, 0.9, 0.5, 0.1};
                std::size_t next = 0;
                const auto offsets = draw_answer_offsets([&] { return units.at(next++); });
                if (next == 3) {
                    ++accepted_first_time;
                    ++orders[offsets];
                } else {
                    EXPECT_EQ(next, 6u);
                    EXPECT_EQ(offsets, (std::array<int, 4>{0, 3, 2, 1}));
                }
            }
    EXPECT_EQ(accepted_first_time, 6);
    EXPECT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(std::set<int>(order.begin() + 1, order.end()), (std::set<int>{1, 2, 3}));
    }
}

TEST(QuizRules, PercentageIsTheWholePartAndNeverDividesByZero) {
    struct Case {
        int right;
        int wrong;
        int percentage;
    };
    const Case cases[] = {{2, 1, 66},   {7, 3, 70}, {0, 0, 0},   {0, 5, 0},
                          {10, 0, 100}, {1, 2, 33}, {29, 1, 96}, {1, 79, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(result_percentage(c.right, c.wrong), c.percentage) << c.right << "/" << c.wrong;
}

}  // namespace
}  // namespace ondefica
