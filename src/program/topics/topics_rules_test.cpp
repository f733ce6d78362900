/*
 * Checks chooser_move as a pure step from one selection and event to the next. The expected
 * selections come mostly from a small formula that places the frame by entry number, so each move
 * is compared on entry and both frame coordinates. Vertical moves are walked around the whole
 * ring, horizontal ones are tried from every entry, and other events must change nothing.
 */
#include "program/topics/topics_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ondefica {
namespace {

// Where the frame of entry 1..24 stands: three columns of eight, 200 pixels and 16 rows apart.
TopicSelection at(int entry) {
    // Integer division gives the column and the remainder the row, both from zero: entry 13 is
    // column 1, row 4, so its frame stands at (228, 76).
    return {entry, 28 + 200 * ((entry - 1) / 8), 12 + 16 * ((entry - 1) % 8)};
}

void expect_selection(const TopicSelection& got, const TopicSelection& want, const char* what) {
    EXPECT_EQ(got.selected_entry, want.selected_entry) << what;
    EXPECT_EQ(got.frame_x, want.frame_x) << what << " entry " << want.selected_entry;
    EXPECT_EQ(got.frame_y, want.frame_y) << what << " entry " << want.selected_entry;
}

TEST(ChooserMoves, UpAndDownRunThroughAllTwentyFourEntriesAsOneRing) {
    for (int entry = 1; entry <= 24; ++entry) {
        SCOPED_TRACE("from entry " + std::to_string(entry));
        expect_selection(chooser_move(at(entry), event_down), at(entry == 24 ? 1 : entry + 1),
                         "down");
        expect_selection(chooser_move(at(entry), event_up), at(entry == 1 ? 24 : entry - 1), "up");
    }
    // A whole lap in each direction comes back to the start and visits every entry once.
    for (const int event : {event_down, event_up}) {
        TopicSelection s = at(1);
        // Sized 25 so that entries 1 to 24 index it directly; slot 0 stays unused.
        std::array<int, 25> visits{};
        for (int step = 0; step < 24; ++step) {
            s = chooser_move(s, event);
            ++visits[static_cast<std::size_t>(s.selected_entry)];
        }
        expect_selection(s, at(1), "after a lap");
        for (int entry = 1; entry <= 24; ++entry)
            EXPECT_EQ(visits[static_cast<std::size_t>(entry)], 1) << "entry " << entry;
    }
}

TEST(ChooserMoves, TheRingTurnsFromTheFootOfAColumnToTheHeadOfTheNext) {
    struct Case {
        int from;
        int event;
        TopicSelection want;
    };
    // The wanted coordinates are written out as literals, so a mistake in at() cannot hide on both
    // sides of the comparison.
    const Case cases[] = {
        {1, event_up, {24, 428, 124}}, {24, event_down, {1, 28, 12}},
        {9, event_up, {8, 28, 124}},   {17, event_up, {16, 228, 124}},
        {8, event_down, {9, 228, 12}}, {16, event_down, {17, 428, 12}},
    };
    for (const Case& c : cases)
        expect_selection(chooser_move(at(c.from), c.event), c.want,
                         c.event == event_up ? "up" : "down");
}

TEST(ChooserMoves, LeftAndRightKeepTheRowAndStopAtTheOuterColumns) {
    for (int entry = 1; entry <= 24; ++entry) {
        SCOPED_TRACE("from entry " + std::to_string(entry));
        // Entries 1 to 8 have no column to their left and stay put; 9 goes to 1.
        expect_selection(chooser_move(at(entry), event_left), at(entry > 8 ? entry - 8 : entry),
                         "left");
        expect_selection(chooser_move(at(entry), event_right), at(entry <= 16 ? entry + 8 : entry),
                         "right");
    }
}

TEST(ChooserMoves, OtherEventsLeaveTheSelectionAsItIs) {
    // Entry 13 sits mid-column in the middle column, so a move in any direction would show.
    for (const int event : {0, 10, 15, 1})
        expect_selection(chooser_move(at(13), event), at(13), "other event");
}

}  // namespace
}  // namespace ondefica
