// Where the prints go: the bytes as sent (a file or a device), PDF files, or the system's
// printer through CUPS's `lp`; and the destination that a `--printer` setting names.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paper/printer.h"

namespace ondefica {

// The bytes as sent, appended to a file (one there is kept), or written to a character
// device or a FIFO. Each print opens the path afresh (a file removed or renamed since is
// made again under its name) and holds an advisory lock on it while its bytes go, so that
// two programs printing to one file never mix their prints. Writes never block: a full
// pipe, a device that takes nothing or a file locked by another print is busy, and a FIFO
// that nobody reads, or a device that is not there, is not ready.
class RawDestination final : public PrintDestination {
  public:
    explicit RawDestination(std::string path) : path_(std::move(path)) {}
    ~RawDestination() override { close_print(); }
    RawDestination(const RawDestination&) = delete;
    RawDestination& operator=(const RawDestination&) = delete;
    bool ready(bool starts_print) override;
    bool put(std::uint8_t byte) override;
    bool busy() const override { return busy_; }
    void print_ended() override { close_print(); }

  private:
    void close_print();

    std::string path_;
    int fd_ = -1;
    bool locked_ = false;
    bool busy_ = false;
};

// One PDF file a print: PATH-1.pdf, PATH-2.pdf, ... (the number before the extension). A
// file already there is never overwritten: numbering goes on past it.
class PdfDestination final : public PageDestination {
  public:
    explicit PdfDestination(std::string path) : path_(std::move(path)) {}
    // PATH with "-n" before its extension.
    static std::string numbered_path(const std::string& path, int n);
    // The files written so far.
    const std::vector<std::string>& written() const { return written_; }

  protected:
    bool can_start() override;
    bool deliver(const DotMatrixPrinter& paper, std::string& error) override;

  private:
    std::string path_;
    int next_number_ = 1;
    std::vector<std::string> written_;
};

// One lpstat run in the background, once it has answered: `lpstat -d`, whether it names a
// default printer; `lpstat -p QUEUE` (with a queue), whether the system knows that printer.
// Dropped before then, the run is ended.
class DefaultPrinterQuery {
  public:
    explicit DefaultPrinterQuery(const std::string& lpstat, const std::string& queue = "");
    ~DefaultPrinterQuery();
    DefaultPrinterQuery(const DefaultPrinterQuery&) = delete;
    DefaultPrinterQuery& operator=(const DefaultPrinterQuery&) = delete;
    // Nothing while the answer is still to come; never waits.
    std::optional<bool> answer();

  private:
    std::string queue_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string answer_;
    std::optional<bool> result_;
};

// The rendered PDF sent to the system's printer with `lp` (to QUEUE, or to the default
// one). The commands are looked up on PATH, and run without a shell.
class LpDestination final : public PageDestination {
  public:
    struct Commands {
        std::string lp = "lp";
        std::string lpstat = "lpstat";
    };
    // `only_with_default`: ready only while `lpstat -d` names a default printer (asked in
    // the background; not ready until it has answered). A queue named is asked after with
    // `lpstat -p` at once, in the background: one the system does not know is told (once)
    // and is not ready. Nothing ever waits for lp or lpstat: a job still running when the
    // destination goes goes on by itself.
    LpDestination(std::string queue, bool only_with_default, Commands commands);
    LpDestination(std::string queue, bool only_with_default)
        : LpDestination(std::move(queue), only_with_default, Commands{}) {}
    ~LpDestination() override;
    LpDestination(const LpDestination&) = delete;
    LpDestination& operator=(const LpDestination&) = delete;

    // A print is delivered when its lp job has ended with success.
    bool delivering() override;
    void delivery_given_up(Micros waited) override;

  protected:
    bool can_start() override;
    bool deliver(const DotMatrixPrinter& paper, std::string& error) override;
    void check_deliveries() override;

  private:
    // An lp job under way; it takes its file with it.
    struct Job {
        pid_t pid;
        int print;              // the prints are counted from 1
        bool given_up = false;  // told as not delivered: its end is only told on stderr
    };
    void job_done(const Job& job, int status);
    // Takes lpstat's answer about the queue named, when it has come.
    void check_queue();

    std::string queue_;
    bool only_with_default_;
    Commands commands_;
    std::vector<Job> jobs_;
    int prints_ = 0;
    std::unique_ptr<DefaultPrinterQuery> query_;
    std::optional<bool> has_default_;
    std::unique_ptr<DefaultPrinterQuery> queue_query_;  // the queue named, asked after
    bool queue_unknown_ = false;                        // lpstat does not know it
    bool queue_told_ = false;                           // and the user has been told
};

// The full path of a program as found on PATH (a name with a slash is taken as it is);
// empty when there is no such executable.
std::string find_program(const std::string& name);

// Which host the printer is for: the headless host never reaches a real printer.
enum class PrinterHost { headless, window };

// The destination `--printer` names: "raw:PATH" or a bare PATH, "pdf:PATH", "lp" or
// "lp:QUEUE"; empty: the host's own default (the window host's is the system's default
// printer, when one is set up). Nothing, with the reason in `error`, for a bad one (a
// PDF's path on a device or on something there that is not a file is one).
std::unique_ptr<PrintDestination> printer_destination(const std::string& setting, PrinterHost host,
                                                      std::string& error);

}  // namespace ondefica
