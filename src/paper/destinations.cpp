#include "paper/destinations.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "machine/message.h"
#include "paper/pdf_printer.h"

extern char** environ;

namespace ondefica {

namespace fs = std::filesystem;

// ---- raw bytes

bool RawDestination::ready(bool) {
    if (fd_ >= 0) return true;
    // Opened without waiting, and written so: a FIFO with no reader fails at once, and a
    // full one, or a device that takes nothing, refuses a byte instead of blocking.
    fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
               0666);
    return fd_ >= 0;
}

namespace {

// A busy destination is given this long of real time before a byte is refused for now, so
// that asking again does not spin even where emulated time runs ahead of real time.
constexpr int busy_wait_ms = 1;

// Another program's print into the same file goes first; a file that cannot be locked at
// all (no locks on its file system) is written without. False while the lock is held.
bool lock_for_print(int fd) {
    for (int tries = 0; tries < 2; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
        if (tries == 0) ::poll(nullptr, 0, busy_wait_ms);
    }
    return false;
}

}  // namespace

bool RawDestination::put(std::uint8_t byte) {
    busy_ = false;
    if (!ready(false)) return false;
    if (!locked_) {
        if (!lock_for_print(fd_)) {
            busy_ = true;
            return false;
        }
        locked_ = true;
    }
    for (bool waited = false;;) {
        const ssize_t n = write(fd_, &byte, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A full pipe or a device that takes nothing: a moment for it to take the byte.
            pollfd p{fd_, POLLOUT, 0};
            if (!waited && ::poll(&p, 1, busy_wait_ms) > 0) {
                waited = true;
                continue;
            }
            busy_ = true;
            return false;
        }
        break;
    }
    // a device that went away or a full disk: opened again at the next byte, if it can be
    close_print();
    return false;
}

void RawDestination::close_print() {
    if (fd_ < 0) return;
    if (locked_) flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
    locked_ = false;
}

// ---- PDF files

std::string PdfDestination::numbered_path(const std::string& path, int n) {
    const fs::path p(path);
    fs::path name = p.stem();
    name += "-" + std::to_string(n);
    name += p.extension();
    return (p.parent_path() / name).string();
}

bool PdfDestination::can_start() {
    const fs::path folder = fs::path(path_).parent_path();
    const std::string where = folder.empty() ? "." : folder.string();
    std::error_code ec;
    return fs::is_directory(where, ec) && access(where.c_str(), W_OK) == 0;
}

bool PdfDestination::deliver(const DotMatrixPrinter& paper, std::string& error) {
    // The file is made only if no file of its name is there, in one step: another copy of
    // the program printing to the same name at the same moment takes the next number.
    constexpr int tries = 100000;
    for (int k = 0; k < tries; ++k, ++next_number_) {
        const std::string file = numbered_path(path_, next_number_);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = translated(Message(N_("cannot make %s: %s"), file, std::strerror(errno)));
            return false;
        }
        if (!write_printed_pdf_to(paper, fd, file, error)) {
            std::remove(file.c_str());  // ours: made above; the number stays free
            return false;
        }
        ++next_number_;
        written_.push_back(file);
        return true;
    }
    error = translated(
        Message(N_("no free file name after %s"), numbered_path(path_, next_number_ - tries)));
    return false;
}

// ---- the system's printer

std::string find_program(const std::string& name) {
    const auto runnable = [](const std::string& p) {
        std::error_code ec;
        return fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
    };
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return runnable(name) ? name : "";
    const char* path = std::getenv("PATH");
    if (!path) return "";
    const std::string dirs = path;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        if (runnable(candidate)) return candidate;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

namespace {

// Starts `program` (a full path) with `args` and the environment `env`; standard input is
// empty, standard output goes to `out_fd` (-1: nowhere). The child's id, or -1.
// With `remove_after`, the child is a watcher that runs the program, removes that file once
// the program has ended and ends with the program's status: the file goes with the job
// even when this program has ended before it.
pid_t start_program(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, int out_fd,
                    const std::string& remove_after = "") {
    // Everything the child needs is made before the fork.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);  // a group of its own: ended whole, and not by the terminal's Ctrl-C
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        dup2(null_fd, STDIN_FILENO);
        dup2(out_fd >= 0 ? out_fd : null_fd, STDOUT_FILENO);
        close_range(3, ~0u, 0);  // none of the program's files or sockets
        if (!remove_after.empty()) {
            const pid_t job = fork();
            if (job == 0) {
                execve(program.c_str(), argv.data(), envp.data());
                _exit(127);
            }
            int status = 0;
            while (job > 0 && waitpid(job, &status, 0) < 0 && errno == EINTR) {
            }
            unlink(remove_after.c_str());
            _exit(job > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 127);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (pid > 0) setpgid(pid, pid);  // as the child does: whichever comes first
    close(null_fd);
    return pid;
}

std::vector<std::string> environment(bool plain_messages) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        if (plain_messages && std::strncmp(*e, "LC_ALL=", 7) == 0) continue;
        env.emplace_back(*e);
    }
    // Untranslated messages, so that the answer can be read.
    if (plain_messages) env.emplace_back("LC_ALL=C");
    return env;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// "system default destination: NAME", not "no system default destination"
bool names_a_default_printer(const std::string& answer) {
    return answer.find("system default destination:") != std::string::npos;
}

}  // namespace

DefaultPrinterQuery::DefaultPrinterQuery(const std::string& lpstat, const std::string& queue)
    : queue_(queue) {
    const std::string program = find_program(lpstat);
    if (program.empty()) {
        result_ = false;
        return;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        result_ = false;
        return;
    }
    const std::vector<std::string> args =
        queue.empty() ? std::vector<std::string>{"-d"} : std::vector<std::string>{"-p", queue};
    pid_ = start_program(program, args, environment(true), fds[1]);
    close(fds[1]);
    fd_ = fds[0];
    if (pid_ < 0) result_ = false;
}

DefaultPrinterQuery::~DefaultPrinterQuery() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0) {
        // An answer nobody waits for any more: the query ends now.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        wait_for(pid_);
    }
}

std::optional<bool> DefaultPrinterQuery::answer() {
    if (result_) return result_;
    char buffer[256];
    for (;;) {
        const ssize_t n = fd_ >= 0 ? read(fd_, buffer, sizeof buffer) : 0;
        if (n > 0) {
            if (answer_.size() < 4096) answer_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return std::nullopt;  // more to come
        break;
    }
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) return std::nullopt;
    pid_ = -1;
    result_ = done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
              (!queue_.empty() || names_a_default_printer(answer_));
    return result_;
}

LpDestination::LpDestination(std::string queue, bool only_with_default, Commands commands)
    : queue_(std::move(queue)),
      only_with_default_(only_with_default),
      commands_(std::move(commands)) {
    // Asked at once, in the background: the answer is there by the time of a print.
    if (only_with_default_) query_ = std::make_unique<DefaultPrinterQuery>(commands_.lpstat);
    if (!queue_.empty() && !find_program(commands_.lpstat).empty())
        queue_query_ = std::make_unique<DefaultPrinterQuery>(commands_.lpstat, queue_);
}

LpDestination::~LpDestination() {
    LpDestination::check_deliveries();
    // Nothing waits for lp: a job still running goes on on its own and takes its file
    // with it.
    if (!jobs_.empty())
        tell(Message(N_("prints still going to %s, not waited for: %s"), commands_.lp,
                     std::to_string(jobs_.size())));
}

bool LpDestination::can_start() {
    if (find_program(commands_.lp).empty()) return false;
    check_queue();
    if (queue_unknown_) {
        // Asked again for the print after this one: the printer may be set up meanwhile.
        if (!queue_query_)
            queue_query_ = std::make_unique<DefaultPrinterQuery>(commands_.lpstat, queue_);
        return false;
    }
    if (!only_with_default_) return true;
    if (const auto answer = query_->answer()) {
        has_default_ = *answer;
        // Asked again for the print after this one: a default may be set up or go.
        query_ = std::make_unique<DefaultPrinterQuery>(commands_.lpstat);
    }
    return has_default_.value_or(false);
}

bool LpDestination::deliver(const DotMatrixPrinter& paper, std::string& error) {
    const std::string program = find_program(commands_.lp);
    if (program.empty()) {
        error = translated(Message(N_("there is no %s command"), commands_.lp));
        return false;
    }
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec) {
        error = translated(Message(N_("no folder for temporary files")));
        return false;
    }
    std::string file = (folder / "ondefica-print-XXXXXX.pdf").string();
    const int fd = mkstemps(file.data(), 4);
    if (fd < 0) {
        error = translated(Message(N_("cannot make a temporary file in %s"), folder.string()));
        return false;
    }
    if (!write_printed_pdf_to(paper, fd, file, error)) {
        std::remove(file.c_str());
        return false;
    }
    std::vector<std::string> args;
    if (!queue_.empty()) args.insert(args.end(), {"-d", queue_});
    args.insert(args.end(), {"-t", "Onde Fica?", file});
    const pid_t pid = start_program(program, args, environment(false), -1, file);
    if (pid < 0) {
        std::remove(file.c_str());
        error = translated(Message(N_("cannot run %s"), program));
        return false;
    }
    jobs_.push_back({pid, ++prints_});
    return true;
}

void LpDestination::check_queue() {
    if (!queue_query_) return;
    const auto known = queue_query_->answer();
    if (!known) return;
    queue_query_.reset();
    queue_unknown_ = !*known;
    if (*known) return;
    if (!queue_told_)
        tell(Message(N_("the system knows no printer %s (lpstat -p %s): prints to it are lost"),
                     queue_, queue_));
    queue_told_ = true;
}

void LpDestination::check_deliveries() {
    check_queue();
    for (std::size_t i = 0; i < jobs_.size();) {
        int status = 0;
        const pid_t done = waitpid(jobs_[i].pid, &status, WNOHANG);
        if (done == 0) {
            ++i;
            continue;
        }
        const Job job = jobs_[i];
        jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
        job_done(job, done < 0 ? -1 : status);
    }
}

bool LpDestination::delivering() {
    check_deliveries();
    for (const Job& job : jobs_)
        if (!job.given_up) return true;
    return false;
}

void LpDestination::delivery_given_up(Micros waited) {
    for (Job& job : jobs_) {
        if (job.given_up) continue;
        job.given_up = true;
        tell(Message(N_("print %s was not delivered: %s had not finished after %s s"),
                     std::to_string(job.print), commands_.lp, std::to_string(waited / 1000000)));
    }
}

void LpDestination::job_done(const Job& job, int status) {
    // The file went with the job.
    const bool accepted = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (job.given_up) {
        // Already told as not delivered: only what became of it, against its own number.
        tell(accepted ? Message(N_("print %s, told as not delivered, was accepted by %s after all"),
                                std::to_string(job.print), commands_.lp)
                      : Message(N_("print %s, told as not delivered, was refused by %s after all"),
                                std::to_string(job.print), commands_.lp));
        return;
    }
    if (!accepted)
        delivery_failed(translated(Message(N_("print %s: %s did not accept it"),
                                           std::to_string(job.print), commands_.lp)));
}

// ---- choosing

namespace {

// Whether PATH can ever name a file of prints: not a folder, in a folder that is there.
bool file_can_be_made(const std::string& path, std::string& error) {
    std::error_code ec;
    if (path.back() == '/' || fs::is_directory(path, ec)) {
        error = translated(Message(N_("%s is a folder, not a file"), path));
        return false;
    }
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        error = translated(Message(N_("there is no folder %s"), folder.string()));
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<PrintDestination> printer_destination(const std::string& setting, PrinterHost host,
                                                      std::string& error) {
    const auto after = [&](std::string_view prefix) { return setting.substr(prefix.size()); };
    const auto starts = [&](std::string_view prefix) { return setting.rfind(prefix, 0) == 0; };
    if (setting.empty()) {
        if (host == PrinterHost::window) return std::make_unique<LpDestination>("", true);
        return std::make_unique<NoPrinter>();
    }
    if (setting == "lp" || starts("lp:")) {
        if (host == PrinterHost::headless) {
            error = translated(
                Message(N_("the headless host does not print on a system printer: use pdf:PATH or "
                           "raw:PATH")));
            return nullptr;
        }
        const std::string queue = setting == "lp" ? "" : after("lp:");
        if (setting != "lp" && queue.empty()) {
            error = translated(Message(N_("no printer named after lp:")));
            return nullptr;
        }
        return std::make_unique<LpDestination>(queue, false);
    }
    if (starts("pdf:")) {
        const std::string path = after("pdf:");
        if (path.empty()) {
            error = translated(Message(N_("no file named after pdf:")));
            return nullptr;
        }
        if (!file_can_be_made(path, error)) return nullptr;
        // The files are made beside the path's name: a device or a FIFO, or anything there
        // that is not a file, is no name for prints.
        std::error_code ec;
        const auto kind = fs::status(path, ec).type();
        if (kind != fs::file_type::not_found && kind != fs::file_type::regular) {
            error = translated(
                Message(N_("%s is not a file: a PDF's name must be a file's or a new one"), path));
            return nullptr;
        }
        return std::make_unique<PdfDestination>(path);
    }
    const std::string path = starts("raw:") ? after("raw:") : setting;
    if (path.empty()) {
        error = translated(Message(N_("no file named after raw:")));
        return nullptr;
    }
    // A device or a FIFO that is there is taken as it is: a printer may be switched on later.
    std::error_code ec;
    const auto kind = fs::status(path, ec).type();
    if (kind != fs::file_type::character && kind != fs::file_type::fifo &&
        !file_can_be_made(path, error))
        return nullptr;
    return std::make_unique<RawDestination>(path);
}

}  // namespace ondefica
