#include "paper/destinations.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "launch/launcher.h"
#include "machine/message.h"
#include "support/temp_folder.h"

namespace ondefica {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void write_text(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A program for the tests: a shell script made executable.
void write_program(const fs::path& p, const std::string& script) {
    write_text(p, "#!/bin/sh\n" + script);
    fs::permissions(p, fs::perms::owner_all);
}

// PATH set for the length of a test.
class PathSetting {
  public:
    explicit PathSetting(const std::string& value) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        setenv("PATH", value.c_str(), 1);
    }
    ~PathSetting() { setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

// Polls `done` for up to five seconds: what a program in the background does takes a moment.
template <typename Done>
bool eventually(Done done) {
    for (int n = 0; n < 500; ++n) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Whether `lpstat -d` (run as `lpstat`) names a default printer, once it has answered.
bool system_has_default_printer(const std::string& lpstat) {
    DefaultPrinterQuery query(lpstat);
    std::optional<bool> answer;
    eventually([&] { return (answer = query.answer()).has_value(); });
    return answer.value_or(false);
}

class Printing : public ::testing::Test {
  protected:
    // Sends the bytes one a millisecond from `start`, as the port is used: ready, then send.
    static bool print(Printer& p, Micros start, const std::string& bytes) {
        Micros t = start;
        for (const char c : bytes) {
            p.time_passed(t += 1000);
            if (!p.ready() || !p.send(static_cast<std::uint8_t>(c))) return false;
        }
        return true;
    }

    TempFolder temp{"printer"};
    const fs::path& folder = temp.path();
};

TEST_F(Printing, TheOptionNamesTheDestination) {
    struct Case {
        std::string setting;
        PrinterHost host;
        const char* kind;  // "none", "raw", "pdf", "lp" or "error"
    };
    const std::string here = folder.string() + "/";
    fs::create_directory(folder / "dir");
    mkfifo((folder / "fifo").c_str(), 0600);
    write_text(folder / "kept.pdf", "%PDF");
    const Case cases[] = {
        {"", PrinterHost::headless, "none"},
        {"", PrinterHost::window, "lp"},
        {"paper.txt", PrinterHost::headless, "raw"},
        {"raw:pdf:odd name", PrinterHost::window, "raw"},
        {"raw:", PrinterHost::headless, "error"},
        {"pdf:" + here + "print.pdf", PrinterHost::headless, "pdf"},
        {"pdf:print.pdf", PrinterHost::headless, "pdf"},
        // A file that could never be made: in a folder that is not there, or a folder.
        {"pdf:" + here + "out/print.pdf", PrinterHost::headless, "error"},
        {"pdf:" + here + "dir/", PrinterHost::headless, "error"},
        {"pdf:" + here + "dir", PrinterHost::headless, "error"},
        {here + "dir", PrinterHost::headless, "error"},
        {"raw:" + here + "dir/", PrinterHost::headless, "error"},
        {"raw:" + here + "out/paper", PrinterHost::headless, "error"},
        // A device is taken: a printer may be switched on later.
        {"/dev/full", PrinterHost::headless, "raw"},
        {"raw:/dev/null", PrinterHost::window, "raw"},
        {"pdf:", PrinterHost::window, "error"},
        // A PDF's name on a device or on something there that is no file: never a file
        // beside it such as /dev/null-1.
        {"pdf:/dev/null", PrinterHost::headless, "error"},
        {"pdf:/dev/full", PrinterHost::window, "error"},
        {"pdf:" + here + "fifo", PrinterHost::headless, "error"},
        {"pdf:" + here + "kept.pdf", PrinterHost::headless, "pdf"},
        {"lp", PrinterHost::window, "lp"},
        {"lp:office", PrinterHost::window, "lp"},
        {"lp:", PrinterHost::window, "error"},
        {"lp", PrinterHost::headless, "error"},
        {"lp:office", PrinterHost::headless, "error"},
        {"lpt1", PrinterHost::headless, "raw"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto d = printer_destination(c.setting, c.host, error);
        std::string kind = "error";
        if (dynamic_cast<NoPrinter*>(d.get())) kind = "none";
        if (dynamic_cast<RawDestination*>(d.get())) kind = "raw";
        if (dynamic_cast<PdfDestination*>(d.get())) kind = "pdf";
        if (dynamic_cast<LpDestination*>(d.get())) kind = "lp";
        EXPECT_EQ(kind, c.kind) << "'" << c.setting << "'";
        EXPECT_EQ(error.empty(), d != nullptr) << "'" << c.setting << "'";
    }
}

TEST_F(Printing, RawBytesGoAsSentAndAMissingFolderIsNotReady) {
    const fs::path paper = folder / "paper.bin";
    {
        Printer p(std::make_unique<RawDestination>(paper.string()));
        ASSERT_TRUE(print(p, 0,
                          "\x1bW1"
                          "AB\r\n"));
        p.time_passed(5'000'000);
        ASSERT_TRUE(print(p, 5'000'000, "C"));
    }
    EXPECT_EQ(read_text(paper),
              "\x1bW1"
              "AB\r\nC");
    Printer missing(std::make_unique<RawDestination>((folder / "no" / "paper.bin").string()));
    EXPECT_FALSE(missing.ready());
    EXPECT_FALSE(missing.send('A'));
    Printer none(std::make_unique<NoPrinter>());
    EXPECT_FALSE(none.ready());
}

TEST_F(Printing, RawFileIsAppendedToAndAFifoWithoutReaderOrAFullDeviceIsNotReady) {
    const fs::path paper = folder / "kept.bin";
    write_text(paper, "EARLIER\r\n");
    {
        Printer p(std::make_unique<RawDestination>(paper.string()));
        ASSERT_TRUE(print(p, 0, "NEW"));
    }
    EXPECT_EQ(read_text(paper), "EARLIER\r\nNEW");

    // Nobody reads the FIFO: not ready at once, instead of waiting for a reader.
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    auto to_fifo = printer_destination(fifo.string(), PrinterHost::headless, error);
    ASSERT_TRUE(to_fifo) << error;
    Printer p(std::move(to_fifo));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(p.ready());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // A device that takes nothing: the byte fails, and so does the next.
    Printer full(std::make_unique<RawDestination>("/dev/full"));
    EXPECT_TRUE(full.ready());
    EXPECT_FALSE(full.send('A'));
    EXPECT_FALSE(full.send('B'));
}

// The file size limit stands for a full disk (permissions prove nothing to root).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*old_handler_)(int) = SIG_DFL;
};

TEST_F(Printing, APdfThatCannotBeWrittenWholeIsALostPrintAndLeavesNoFile) {
    auto owned = std::make_unique<PdfDestination>((folder / "print.pdf").string());
    PdfDestination* pdf = owned.get();
    Printer p(std::move(owned));
    {
        const FileSizeLimit disk_full(1000);
        ASSERT_TRUE(print(p, 0, "A PRINT THAT DOES NOT FIT\r\n"));
        p.end_print();
    }
    EXPECT_TRUE(pdf->written().empty());
    EXPECT_FALSE(fs::exists(folder / "print-1.pdf")) << "no broken file";
    // Told once: to the pause after the print, or else as not ready at the next print.
    EXPECT_TRUE(p.take_lost_print());
    EXPECT_FALSE(p.take_lost_print());
    EXPECT_TRUE(p.ready());
    ASSERT_TRUE(print(p, 10'000'000, "AGAIN\r\n"));
    p.end_print();
    EXPECT_EQ(pdf->written(), std::vector<std::string>{(folder / "print-1.pdf").string()});
}

TEST_F(Printing, CopiesPrintingToOneNameAtOnceEachGetFilesOfTheirOwn) {
    constexpr int copies = 8;
    constexpr int prints = 3;
    std::vector<std::vector<std::string>> written(copies);
    std::vector<std::thread> runs;
    for (int k = 0; k < copies; ++k)
        runs.emplace_back([&, k] {
            auto owned = std::make_unique<PdfDestination>((folder / "same.pdf").string());
            PdfDestination* pdf = owned.get();
            Printer p(std::move(owned));
            for (int n = 0; n < prints; ++n) {
                print(p, n * 10'000'000, "COPY " + std::to_string(k) + "\r\n");
                p.end_print();
            }
            written[static_cast<std::size_t>(k)] = pdf->written();
        });
    for (std::thread& t : runs) t.join();
    std::set<std::string> files;
    for (const auto& w : written) {
        EXPECT_EQ(w.size(), static_cast<std::size_t>(prints));
        files.insert(w.begin(), w.end());
    }
    EXPECT_EQ(files.size(), static_cast<std::size_t>(copies * prints)) << "no file shared";
    for (const std::string& f : files) {
        const std::string text = read_text(f);
        EXPECT_EQ(text.substr(0, 5), "%PDF-") << f;
        EXPECT_NE(text.find("%%EOF"), std::string::npos) << f << " is whole";
    }
}

TEST_F(Printing, APrintEndsAfterTwoSilentSecondsAndEachPrintHasItsNumberedFile) {
    auto owned = std::make_unique<PdfDestination>((folder / "print.pdf").string());
    PdfDestination* pdf = owned.get();
    Printer p(std::move(owned));
    ASSERT_TRUE(print(p, 0, "FIRST\r\n"));         // last byte at 7 ms
    ASSERT_TRUE(print(p, 1'500'000, "MORE\r\n"));  // within two seconds: the same print
    p.time_passed(1'506'000 + Printer::print_end_silence - 1000);
    EXPECT_TRUE(p.printing());
    EXPECT_TRUE(pdf->written().empty());
    p.time_passed(1'506'000 + Printer::print_end_silence);
    EXPECT_FALSE(p.printing());
    ASSERT_EQ(pdf->written(), std::vector<std::string>{(folder / "print-1.pdf").string()});
    EXPECT_EQ(read_text(folder / "print-1.pdf").substr(0, 5), "%PDF-");

    // A file already there is kept: numbering goes on past it.
    write_text(folder / "print-2.pdf", "someone else's");
    ASSERT_TRUE(print(p, 10'000'000, "SECOND"));
    p.end_print();
    EXPECT_EQ(read_text(folder / "print-2.pdf"), "someone else's");
    EXPECT_EQ(pdf->written().back(), (folder / "print-3.pdf").string());
    // Bytes that leave no mark make no file.
    ASSERT_TRUE(print(p, 20'000'000, "\x1b@\r\n   \r\n"));
    p.end_print();
    EXPECT_EQ(pdf->written().size(), 2u);
}

TEST_F(Printing, NumberedPathsPutTheNumberBeforeTheExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"print.pdf", "print-4.pdf"}, {"out/print.pdf", "out/print-4.pdf"},
        {"print", "print-4"},         {"v1.2/print", "v1.2/print-4"},
        {"a.b.pdf", "a.b-4.pdf"},
    };
    for (const auto& [path, numbered] : cases)
        EXPECT_EQ(PdfDestination::numbered_path(path, 4), numbered);
}

TEST_F(Printing, APdfThatCannotBeWrittenIsNotReady) {
    write_text(folder / "file", "");
    for (const fs::path& bad : {folder / "missing" / "p.pdf", folder / "file" / "p.pdf"}) {
        Printer p(std::make_unique<PdfDestination>(bad.string()));
        EXPECT_FALSE(p.ready()) << bad;
    }
    // The folder goes away during the print: the print is lost, and the next byte finds
    // the printer not ready; the print after that tries again.
    const fs::path out = folder / "out";
    fs::create_directory(out);
    Printer p(std::make_unique<PdfDestination>((out / "p.pdf").string()));
    ASSERT_TRUE(print(p, 0, "LOST"));
    fs::remove_all(out);
    write_text(out, "a file where the folder was");
    p.end_print();
    fs::remove(out);
    fs::create_directory(out);
    EXPECT_FALSE(p.ready());
    EXPECT_TRUE(p.ready());
    ASSERT_TRUE(print(p, 10'000'000, "KEPT"));
    p.end_print();
    EXPECT_TRUE(fs::exists(out / "p-1.pdf"));
}

TEST_F(Printing, LpRunsWithoutAShellAndGetsTheRenderedPdf) {
    write_program(folder / "lp",
                  "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                  "for last; do :; done\n"
                  "cp \"$last\" \"$(dirname \"$0\")/sent.pdf\"\n");
    // The fake lp comes first on PATH; the script's own tools after it.
    const PathSetting path(folder.string() + ":" + std::getenv("PATH"));
    std::string spool_file;
    {
        Printer p(std::make_unique<LpDestination>("sala 2 $HOME;x", false));
        ASSERT_TRUE(print(p, 0, "PAGE\r\n"));
        p.time_passed(3'000'000);
        EXPECT_FALSE(p.printing());
    }
    EXPECT_TRUE(eventually([&] { return fs::exists(folder / "sent.pdf"); }));
    std::istringstream args(read_text(folder / "args"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(args, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u) << read_text(folder / "args");
    EXPECT_EQ(lines[0], "-d");
    EXPECT_EQ(lines[1], "sala 2 $HOME;x");
    EXPECT_EQ(lines[2], "-t");
    spool_file = lines[4];
    EXPECT_TRUE(eventually([&] { return !fs::exists(spool_file); }))
        << "the temporary PDF is removed after lp";
    EXPECT_EQ(read_text(folder / "sent.pdf").substr(0, 5), "%PDF-");
    // Without a queue: no -d.
    fs::remove(folder / "args");
    {
        Printer p(std::make_unique<LpDestination>("", false));
        ASSERT_TRUE(print(p, 0, "PAGE"));
    }
    EXPECT_TRUE(eventually([&] { return read_text(folder / "args").substr(0, 3) == "-t\n"; }));
}

TEST_F(Printing, LpMissingOrFailingIsNotReady) {
    {
        const PathSetting path(folder.string());  // no lp there
        Printer p(std::make_unique<LpDestination>("", false));
        EXPECT_FALSE(p.ready());
        LpDestination::Commands absent;
        absent.lp = (folder / "nowhere" / "lp").string();
        Printer q(std::make_unique<LpDestination>("", false, absent));
        EXPECT_FALSE(q.ready());
    }
    // An lp that refuses the print: the next byte after it finished finds no printer,
    // once.
    LpDestination::Commands refusing;
    refusing.lp = (folder / "refusing-lp").string();
    write_program(refusing.lp, "exit 1\n");
    Printer p(std::make_unique<LpDestination>("", false, refusing));
    ASSERT_TRUE(print(p, 0, "PAGE"));
    p.end_print();
    bool refused = false;
    for (int n = 0; n < 500 && !refused; ++n) {
        refused = !p.ready();
        if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(p.ready());
}

TEST_F(Printing, TheDefaultPrinterIsUsedOnlyWhenLpstatNamesOne) {
    LpDestination::Commands commands;
    commands.lp = (folder / "lp").string();
    commands.lpstat = (folder / "lpstat").string();
    write_program(commands.lp, "exit 0\n");
    // lpstat's answer is read untranslated.
    write_program(commands.lpstat,
                  "[ \"$LC_ALL\" = C ] && [ \"$1\" = -d ] && "
                  "echo 'system default destination: sala'\n");
    EXPECT_TRUE(system_has_default_printer(commands.lpstat));
    {
        // Asked in the background: ready once lpstat has answered.
        Printer p(std::make_unique<LpDestination>("", true, commands));
        EXPECT_TRUE(eventually([&] { return p.ready(); }));
    }
    write_program(commands.lpstat, "echo 'no system default destination'\n");
    EXPECT_FALSE(system_has_default_printer(commands.lpstat));
    {
        DefaultPrinterQuery query(commands.lpstat);
        EXPECT_TRUE(eventually([&] { return query.answer().has_value(); }));
        EXPECT_EQ(query.answer(), false);
    }
    // An explicit queue is not asked for a default.
    EXPECT_TRUE(Printer(std::make_unique<LpDestination>("sala", false, commands)).ready());
    EXPECT_FALSE(system_has_default_printer((folder / "absent").string()));
}

TEST_F(Printing, AQueueTheSystemDoesNotKnowIsToldAndNotReady) {
    LpDestination::Commands commands;
    commands.lp = (folder / "lp").string();
    commands.lpstat = (folder / "lpstat").string();
    write_program(commands.lp, "exit 0\n");
    // The system knows the printer "sala" only.
    write_program(commands.lpstat, "[ \"$1\" = -p ] && [ \"$2\" = sala ]\n");
    std::vector<std::string> told;
    set_listener([&](const std::string& text) { told.push_back(text); });
    {
        Printer known(std::make_unique<LpDestination>("sala", false, commands));
        EXPECT_TRUE(known.ready());
        known.time_passed(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        known.time_passed(2000);
        EXPECT_TRUE(known.ready());
    }
    EXPECT_EQ(told, std::vector<std::string>{});
    {
        // Told once, shortly after the start, as time passes; then never ready.
        Printer unknown(std::make_unique<LpDestination>("NOPE", false, commands));
        EXPECT_TRUE(eventually([&] {
            unknown.time_passed(1000);
            return !told.empty();
        }));
        EXPECT_FALSE(unknown.ready());
        EXPECT_FALSE(unknown.ready());
    }
    set_listener(nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "the system knows no printer NOPE (lpstat -p NOPE): prints to it are lost");
}

TEST_F(Printing, SlowLpAndLpstatNeverMakeTheProgramWait) {
    LpDestination::Commands commands;
    commands.lp = (folder / "slow-lp").string();
    commands.lpstat = (folder / "slow-lpstat").string();
    write_program(commands.lp,
                  "sleep 1\nfor last; do :; done\ncp \"$last\" \"$(dirname \"$0\")/sent.pdf\"\n");
    write_program(commands.lpstat, "sleep 30\necho 'system default destination: sala'\n");
    using Clock = std::chrono::steady_clock;
    // An lpstat that takes its time: the printer is not ready meanwhile, and dropping the
    // destination ends the question at once.
    auto start = Clock::now();
    {
        Printer p(std::make_unique<LpDestination>("", true, commands));
        EXPECT_FALSE(p.ready());
    }
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    // The program ends (the window closed) while lp runs: at once, and the job goes on.
    auto owned = std::make_unique<LpDestination>("sala", false, commands);
    auto p = std::make_unique<Printer>(std::move(owned));
    ASSERT_TRUE(print(*p, 0, "PAGE\r\n"));
    p->end_print();
    start = Clock::now();
    p.reset();
    const auto closing = Clock::now() - start;
    EXPECT_LT(closing, std::chrono::milliseconds(200));
    std::printf("ended during an lp job in %.1f ms\n",
                std::chrono::duration<double, std::milli>(closing).count());
    EXPECT_TRUE(eventually([&] { return fs::exists(folder / "sent.pdf"); })) << "the job went on";
}

TEST_F(Printing, HeadlessRunWritesOnePdfPerPrint) {
    // Start-up, the first category, its first entry, print, and print again after the
    // pause; the run ends right after the second print, which ends with it.
    const std::string script =
        "wait 6\nkey SPACE\nwait 4\nkey ENTER\nwait 2\nkey ENTER\nwait 1.5\nkey I\nwait 35\n"
        "key I\nwait 1\n";
    write_text(folder / "script.txt", script);
    HostOptions o;
    o.headless = true;
    o.script = (folder / "script.txt").string();
    o.data = ONDEFICA_BUILD_DATA_DIR;
    o.clock = 1766059200;
    o.printer = "pdf:" + (folder / "page.pdf").string();
    EXPECT_EQ(run_headless(o), 0);
    EXPECT_EQ(read_text(folder / "page-1.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(read_text(folder / "page-2.pdf").substr(0, 5), "%PDF-");
    EXPECT_FALSE(fs::exists(folder / "page-3.pdf"));
    o.printer = "lp";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_headless(o), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("system printer"), std::string::npos);
}

}  // namespace
}  // namespace ondefica
