#include "hosts/pacing/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace ondefica {
namespace {

// A host on a simulated clock: emulated time in steps of a millisecond, sleeps that last
// until they are due (or until a key), frames counted with their real times.
struct SimulatedHost {
    Pacing pacing;
    Micros now = 0;
    Micros real = 0;
    int sleeps = 0;
    std::vector<Micros> frames;         // real times
    std::vector<Micros> frame_moments;  // emulated times

    bool unshown = false;  // written since the last frame

    // Emulated milliseconds up to `until`; `changed` says the display was written in one. A
    // key pressed at real time `key_at` ends a sleep then, and the run.
    void run(Micros until, bool idle, auto changed, bool timed = false, Micros key_at = -1) {
        while (now < until) {
            now += 1000;
            unshown = unshown || changed(now);
            const Pacing::Step s = pacing.step(now, idle, unshown, timed, real);
            if (s.sleep) {
                ++sleeps;
                if (key_at >= real && key_at < s.due) {
                    real = key_at;
                    pacing.woken_by_key(s.due, real);
                    return;
                }
                real = s.due;
            }
            if (s.present) {
                frames.push_back(real);
                frame_moments.push_back(now);
                pacing.presented(real);
                unshown = false;
            }
        }
    }
};

TEST(Pacing, AStillScreenWakesTheHostOnceASecond) {
    SimulatedHost h;
    h.run(10'000'000, true, [](Micros) { return false; });
    EXPECT_LE(h.sleeps, 10);
    EXPECT_GE(h.sleeps, 9);
    // Emulated time stays within the longest lead of real time.
    EXPECT_LE(h.now - h.real, Pacing::longest_lead + 1000);
}

TEST(Pacing, AnAnimationIsShownAtItsOwnTimesOneFrameARefresh) {
    SimulatedHost h;
    h.pacing.set_refresh(16667);
    // A picture changed every emulated millisecond for two seconds: one frame a refresh.
    h.run(2'000'000, false, [](Micros) { return true; });
    EXPECT_GE(h.frames.size(), 118u);
    EXPECT_LE(h.frames.size(), 121u);
    for (std::size_t i = 1; i < h.frames.size(); ++i)
        EXPECT_GE(h.frames[i] - h.frames[i - 1], 16000) << "frame " << i;
    // Each frame is shown when its moment is real.
    for (std::size_t i = 0; i < h.frames.size(); ++i)
        EXPECT_EQ(h.frames[i], h.pacing.real_time_of(h.frame_moments[i]));
}

TEST(Pacing, TheEndOfADrawingIsNotHeldBackARefresh) {
    SimulatedHost h;
    // Frames every 20 ms for a while, then a last change 3 ms after the one before, after
    // which the program waits for a key: shown at its own time, not a refresh later.
    h.run(100'000, false, [](Micros t) { return t % 20000 == 0; });
    h.run(103'000, false, [](Micros t) { return t == 103'000; });
    h.run(200'000, true, [](Micros) { return false; });
    ASSERT_FALSE(h.frames.empty());
    // The program's next step (a millisecond on) already waits: the frame goes up then.
    EXPECT_EQ(h.frame_moments.back(), 104'000);
    EXPECT_EQ(h.frames.back(), h.pacing.real_time_of(104'000));
    EXPECT_LT(h.frames.back(), h.frames[h.frames.size() - 2] + h.pacing.refresh());
}

TEST(Pacing, AKeyIsTakenAtOnceAndTheTimeGainedIsGivenBack) {
    SimulatedHost h;
    // Waiting at a still screen, the machine runs up to a second ahead; a key at real
    // time 1.5 s ends the sleep at once.
    h.run(
        3'000'000, true, [](Micros) { return false; }, false, 1'500'000);
    EXPECT_GT(h.pacing.owed(), 0);
    // The machine's next moment is real at the key, not when the sleep would have ended.
    const Micros gained = h.pacing.owed();
    EXPECT_LE(gained, Pacing::longest_lead);
    // Waiting on with nothing to show, the debt is paid at half speed.
    h.run(h.now + gained, true, [](Micros) { return false; });
    EXPECT_EQ(h.pacing.owed(), 0);
    // While the program draws, nothing is given back.
    SimulatedHost d;
    d.run(
        1'500'000, true, [](Micros) { return false; }, false, 400'000);
    const Micros owed = d.pacing.owed();
    d.run(d.now + 100'000, false, [](Micros) { return true; });
    EXPECT_EQ(d.pacing.owed(), owed);
}

TEST(Pacing, WithTheTimerOnTheMachineRunsARefreshAhead) {
    SimulatedHost h;
    h.run(
        5'000'000, true, [](Micros) { return false; }, true);
    EXPECT_LE(h.now - h.real, h.pacing.refresh() + 1000);
}

TEST(Pacing, FarBehindRealTimeIsNotMadeUp) {
    Pacing p;
    p.step(1000, false, false, false, 0);
    // A step that took two seconds of real time.
    const Pacing::Step s = p.step(2000, false, true, false, 2'000'000);
    EXPECT_FALSE(s.sleep);
    EXPECT_EQ(s.due, 2'000'000);
    EXPECT_EQ(p.real_time_of(2000), 2'000'000);
    // A page hidden for a second: that second is not made up either.
    p.stood_still(1'000'000);
    EXPECT_EQ(p.real_time_of(2000), 3'000'000);
}

}  // namespace
}  // namespace ondefica
