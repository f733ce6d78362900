// Destinations that fail as real ones do, met by the machine's printer service as the text
// page meets them: a pipe whose reader stops, a print file removed or renamed between
// prints, two programs printing into one file, and an lp that hangs, is slow or fails late.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "machine/devices.h"
#include "machine/machine.h"
#include "paper/destinations.h"
#include "support/temp_folder.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The host of these tests: it counts its turns (the program keeps answering it while a
// printer stalls), may stop the run at an emulated moment, and may keep emulated time in
// step with real time as the window does.
class TestHost final : public Host {
  public:
    explicit TestHost(bool real_time = false) : real_time_(real_time) {}
    void advance(Micros now, bool, const Screen&, Devices&) override {
        ++turns;
        if (stop_at >= 0 && now >= stop_at) throw HostStopped{};
        if (real_time_) std::this_thread::sleep_until(start_ + std::chrono::microseconds(now));
    }
    long turns = 0;
    Micros stop_at = -1;

  private:
    bool real_time_;
    Clock::time_point start_ = Clock::now();
};

// The fault handler leaves the print as the text page's does: at once.
struct PrinterFault {};

// A machine with a printer on its cable and the fault handler armed.
struct Rig {
    explicit Rig(std::unique_ptr<PrintDestination> destination, bool real_time = false,
                 Micros time_out = Printer::own_time_out)
        : host(real_time), machine(host, ".") {
        auto port = std::make_unique<Printer>(std::move(destination), time_out);
        printer = port.get();
        machine.devices.set_printer(std::move(port));
        machine.devices.arm_error_trap([] { throw PrinterFault{}; });
    }
    // One print of `lines` lines naming `tag`, then the pause after a print (`pause_steps`
    // busy steps). False when the fault handler ran.
    bool print(const std::string& tag, int lines = 40, long pause_steps = 10000) {
        try {
            Devices& d = machine.devices;
            d.printer_print("\x1bl\x03", false);
            for (int n = 1; n <= lines; ++n)
                d.printer_print(tag + " line " + std::to_string(n) + std::string(120, '.'), true);
            d.busy_wait_after_print(pause_steps);
            return true;
        } catch (const PrinterFault&) {
            return false;
        }
    }
    TestHost host;
    Machine machine;
    Printer* printer = nullptr;
};

// The bytes one print of `tag` sends.
std::string print_bytes(const std::string& tag, int lines = 40) {
    std::string bytes = "\x1bl\x03";
    for (int n = 1; n <= lines; ++n)
        bytes += tag + " line " + std::to_string(n) + std::string(120, '.') + "\r\n";
    return bytes;
}

class PrintFaults : public ::testing::Test {
  protected:
    TempFolder temp{"print-faults"};
    const fs::path& folder = temp.path();
};

// A reader of a FIFO with a small pipe that reads `bytes` and then stops reading, keeping
// the FIFO open, as a printer spooler that hangs.
class StoppingReader {
  public:
    StoppingReader(const fs::path& fifo, std::size_t bytes) {
        fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        fcntl(fd_, F_SETPIPE_SZ, 4096);
        thread_ = std::thread([this, bytes] {
            std::size_t read_so_far = 0;
            char buffer[512];
            while (read_so_far < bytes && !done_) {
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 10) <= 0) continue;
                const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, bytes - read_so_far));
                if (n > 0) read_so_far += static_cast<std::size_t>(n);
            }
            while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
    }
    ~StoppingReader() {
        done_ = true;
        thread_.join();
        close(fd_);
    }
    bool open_ok() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST_F(PrintFaults, AFifoWhoseReaderStopsIsNotOnLineAfterTheTimeOutAndTheHostGoesOn) {
    for (const int kept : {1, 2, 3}) {
        SCOPED_TRACE("the reader stops after " + std::to_string(kept) + " print(s)");
        const fs::path fifo = folder / ("fifo-" + std::to_string(kept));
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const std::size_t one_print = print_bytes("PRINT 1").size();
        ASSERT_GT(one_print, 4096u) << "a print must not fit in the pipe";
        StoppingReader reader(fifo, one_print * static_cast<std::size_t>(kept));
        ASSERT_TRUE(reader.open_ok());
        Rig rig(std::make_unique<RawDestination>(fifo.string()));
        const auto real_start = Clock::now();
        for (int n = 1; n <= kept; ++n)
            EXPECT_TRUE(rig.print("PRINT " + std::to_string(n))) << "print " << n;
        // The reader has stopped: the next prints stall, and each is not on line once the
        // printer has taken nothing for its time-out, while the host keeps its turns.
        for (int n = kept + 1; n <= kept + 2; ++n) {
            const Micros before = rig.machine.now();
            const long turns = rig.host.turns;
            EXPECT_FALSE(rig.print("PRINT " + std::to_string(n))) << "print " << n;
            const Micros took = rig.machine.now() - before;
            EXPECT_GE(took, Printer::own_time_out) << "print " << n;
            EXPECT_LT(took, Printer::own_time_out + 2'000'000) << "print " << n;
            EXPECT_GE(rig.host.turns - turns, took / 1000 - 10) << "the host lost its turns";
        }
        EXPECT_LT(Clock::now() - real_start, std::chrono::seconds(30));
    }
}

TEST_F(PrintFaults, ARunStoppedDuringAStalledPrintEndsAtOnceAndTheLossIsKnown) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    StoppingReader reader(fifo, 0);  // reads nothing
    ASSERT_TRUE(reader.open_ok());
    Rig rig(std::make_unique<RawDestination>(fifo.string()));
    rig.host.stop_at = 3'000'000;  // the window closed three seconds into the stall
    const auto real_start = Clock::now();
    EXPECT_THROW(rig.print("STALLED"), HostStopped);
    EXPECT_LT(rig.machine.now(), 3'100'000);
    EXPECT_LT(Clock::now() - real_start, std::chrono::seconds(10));
    EXPECT_FALSE(rig.printer->stop()) << "a stalled print is lost";

    // The same when not even the print's first byte went: the pipe was full already.
    Rig next(std::make_unique<RawDestination>(fifo.string()));
    next.host.stop_at = 1'000'000;
    EXPECT_THROW(next.print("NOTHING"), HostStopped);
    EXPECT_FALSE(next.printer->stop()) << "a print that could not start is lost";

    // A print sent whole and then stopped in its pause is delivered: the bytes are there.
    const fs::path paper = folder / "paper.prn";
    Rig whole(std::make_unique<RawDestination>(paper.string()));
    whole.host.stop_at = 1'000'000;
    try {
        whole.print("WHOLE", 3, 100000);
    } catch (const HostStopped&) {
    }
    EXPECT_TRUE(whole.printer->stop());
    EXPECT_EQ(read_text(paper), print_bytes("WHOLE", 3));
}

TEST_F(PrintFaults, EachPrintOpensTheFileAgainUnderItsName) {
    const fs::path paper = folder / "paper.prn";
    const fs::path moved = folder / "moved.prn";
    Rig rig(std::make_unique<RawDestination>(paper.string()));
    ASSERT_TRUE(rig.print("A", 3));
    fs::remove(paper);
    ASSERT_TRUE(rig.print("B", 3));
    EXPECT_EQ(read_text(paper), print_bytes("B", 3)) << "a removed file is made again";
    fs::rename(paper, moved);
    ASSERT_TRUE(rig.print("C", 3));
    EXPECT_EQ(read_text(paper), print_bytes("C", 3)) << "a renamed file keeps its prints";
    EXPECT_EQ(read_text(moved), print_bytes("B", 3));
    ASSERT_TRUE(rig.print("D", 3));
    EXPECT_EQ(read_text(paper), print_bytes("C", 3) + print_bytes("D", 3)) << "appended to";
}

TEST_F(PrintFaults, TwoProgramsPrintingIntoOneFileNeverMixTheirPrints) {
    const fs::path paper = folder / "shared.prn";
    constexpr int prints = 12;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            Rig rig(std::make_unique<RawDestination>(paper.string()));
            int failed = 0;
            for (int n = 1; n <= prints; ++n)
                if (!rig.print("P" + std::to_string(c) + "-" + std::to_string(n), 20, 7000))
                    ++failed;
            _exit(failed);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a print failed";
    }
    // The file is the prints one after the other, each whole.
    const std::string all = read_text(paper);
    std::size_t at = 0, found = 0;
    int next[2] = {1, 1};
    while (at < all.size()) {
        bool matched = false;
        for (int c = 0; c < 2 && !matched; ++c) {
            const std::string expected =
                print_bytes("P" + std::to_string(c) + "-" + std::to_string(next[c]), 20);
            if (all.compare(at, expected.size(), expected) == 0) {
                at += expected.size();
                ++next[c];
                ++found;
                matched = true;
            }
        }
        ASSERT_TRUE(matched) << "a print broken at byte " << at << " after " << found
                             << " whole prints";
    }
    EXPECT_EQ(found, 2u * prints);
}

// An lp for the tests: each run takes the next line of `plan` ("SECONDS STATUS").
fs::path planned_lp(const fs::path& folder, const std::string& plan) {
    const fs::path lp = folder / "lp";
    std::ofstream(folder / "plan") << plan;
    std::ofstream(lp) << "#!/bin/sh\n"
                         "n=$(cat '"
                      << (folder / "count").string()
                      << "' 2>/dev/null || echo 0)\n"
                         "n=$((n + 1)); echo $n > '"
                      << (folder / "count").string()
                      << "'\n"
                         "set -- $(sed -n \"${n}p\" '"
                      << (folder / "plan").string()
                      << "')\n"
                         "sleep \"${1:-0}\"; exit \"${2:-0}\"\n";
    fs::permissions(lp, fs::perms::owner_all);
    return lp;
}

TEST_F(PrintFaults, LpIsToldTruthfullyEachAgainstItsOwnPrint) {
    // The printer's time-out is short here (one second), and time runs as in the window.
    constexpr Micros time_out = 1'000'000;
    const struct {
        const char* what;
        const char* plan;          // one line an lp run
        bool first_ok, second_ok;  // what the two prints are told
        const char* said;          // on standard error, or "" for nothing
    } cases[] = {
        {"slow: the status stays until lp is done", "0.5 0\n0 0\n", true, true, ""},
        {"refused at once", "0 1\n0 0\n", false, true, "print 1: "},
        {"hung: not delivered once the time-out has passed", "6 0\n0 0\n", false, true,
         "print 1 was not delivered"},
        {"failing after the time-out: told against its own print", "1.6 1\n0 0\n", false, true,
         "print 1, told as not delivered, was refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path lp_folder = folder / std::to_string(&c - cases);
        fs::create_directories(lp_folder);
        LpDestination::Commands commands;
        commands.lp = planned_lp(lp_folder, c.plan).string();
        testing::internal::CaptureStderr();
        bool first = false, second = false;
        {
            Rig rig(std::make_unique<LpDestination>("", false, commands), true, time_out);
            first = rig.print("ONE", 3, 100);
            // A later failure of the first print's lp shows up in the pause of no other.
            rig.machine.spend(1'500'000);
            second = rig.print("TWO", 3, 100);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(first, c.first_ok);
        EXPECT_EQ(second, c.second_ok);
        if (*c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
    }
}

}  // namespace
}  // namespace ondefica
