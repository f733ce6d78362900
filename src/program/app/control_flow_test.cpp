#include <gtest/gtest.h>

#include <malloc.h>
#include "support/test_support.h"

#include <cstdint>
#include <cstdlib>

#include "hosts/headless/headless_host.h"
#include "program/help/help_screens.h"
#include "program/menu/menu_screens.h"

namespace ondefica {
namespace {

// Leaves from deep inside nested calls: the control loop catches the jump.
int bounces = 0;
// Per entry: where its first run found the stack, and how often a later run differed.
std::uintptr_t first_seen[2] = {0, 0};
int moved = 0;

void record_stack(int entry) {
    volatile int here = 0;
    const auto at = reinterpret_cast<std::uintptr_t>(&here);
    if (first_seen[entry] == 0) first_seen[entry] = at;
    if (at != first_seen[entry]) ++moved;
}

void ping(App& app);
void nested_leave(App& app, int depth) {
    if (depth < 0) return;
    if (depth > 0) {
        nested_leave(app, depth - 1);
        return;
    }
    go_to(ping);
}
void pong(App& app) {
    record_stack(1);
    nested_leave(app, 20);
}
void ping(App& app) {
    record_stack(0);
    if (++bounces == 100000) app.dev.exit_to_system();
    go_to(pong);
}

TEST(ControlFlow, GoingToAnotherEntryNeverDeepensTheStack) {
    SilentHost host;
    Machine machine(host, ".");
    App app(machine);
    bounces = 0;
    moved = 0;
    EXPECT_EQ(run_program(app, ping), 0);
    EXPECT_EQ(bounces, 100000);
    EXPECT_EQ(moved, 0) << "every run of an entry finds the stack where the first one did";
}

// Presses Enter in the menu and Esc in the screen it opens, over and over, and watches
// the stack and the heap while the program goes round.
class RoundTripHost final : public Host {
  public:
    long trips = 0;
    long target = 0;
    std::uintptr_t deepest_early = 0, deepest_late = 0;
    std::size_t heap_early = 0, heap_late = 0;

    void advance(Micros now, bool, const Screen&, Devices& devices) override {
        volatile int here = 0;
        const auto at = reinterpret_cast<std::uintptr_t>(&here);
        // Compare the deepest call of an early stretch of trips with a late one.
        if (trips >= target / 100 && trips < target / 10) {
            if (deepest_early == 0 || at < deepest_early) deepest_early = at;
        } else if (trips >= target - target / 10) {
            if (deepest_late == 0 || at < deepest_late) deepest_late = at;
        }
        if (now < next_) return;
        next_ = now + 200000;
        // Option 8 (the instructions): Enter opens it, Esc comes back.
        devices.key_arrived(enter_next_ ? key_enter : key_esc);
        if (!enter_next_) {
            ++trips;
            if (trips == target / 10) heap_early = mallinfo2().uordblks;
            if (trips == target) {
                heap_late = mallinfo2().uordblks;
                throw HostStopped{};
            }
        }
        enter_next_ = !enter_next_;
    }

  private:
    Micros next_ = 0;
    bool enter_next_ = true;
};

TEST(ControlFlow, ManyMenuRoundTripsKeepStackAndMemoryFlat) {
    RoundTripHost host;
    // The sanitizer build goes round fewer times: each trip costs it far more.
    const char* trips = std::getenv("ONDEFICA_ROUND_TRIPS");
    host.target = trips ? std::atol(trips) : 100000;
    Machine machine(host, ONDEFICA_BUILD_DATA_DIR);
    App app(machine);
    EXPECT_THROW(run_program(app, prepared_at<8, 5, menu_start>), HostStopped);
    EXPECT_EQ(host.trips, host.target);
    EXPECT_EQ(host.deepest_late, host.deepest_early);
    EXPECT_LT(static_cast<long>(host.heap_late) - static_cast<long>(host.heap_early), 64 * 1024);
}

}  // namespace
}  // namespace ondefica
