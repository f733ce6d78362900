#include "hosts/window/desktop_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "machine/data_files.h"

namespace ondefica {

namespace {

std::optional<std::string> home() {
    const char* h = std::getenv("HOME");
    if (!h || !*h) return std::nullopt;
    return std::string(h);
}

// An XDG base folder: the variable when it holds an absolute path, else home + fallback.
std::optional<std::string> base_folder(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    if (v && v[0] == '/') return std::string(v);
    const auto h = home();
    if (!h) return std::nullopt;
    return *h + "/" + fallback;
}

}  // namespace

std::optional<std::string> state_folder() {
    const auto base = base_folder("XDG_STATE_HOME", ".local/state");
    if (!base) return std::nullopt;
    return *base + "/ondefica";
}

std::optional<std::string> pictures_folder() {
    const auto h = home();
    if (const auto config = base_folder("XDG_CONFIG_HOME", ".config")) {
        // Read as the data files are: a FIFO, a device or an endless file is no folders
        // file, and only its first 64 KiB are looked at.
        std::vector<std::uint8_t> bytes;
        if (read_data_file(*config + "/user-dirs.dirs", 64 * 1024, bytes) != DataFileRead::ok)
            bytes.clear();
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::string line;
        while (std::getline(in, line)) {
            // XDG_PICTURES_DIR="$HOME/Imagens" or an absolute path, in double quotes
            const std::string key = "XDG_PICTURES_DIR=\"";
            if (line.rfind(key, 0) != 0) continue;
            const auto end = line.find('"', key.size());
            if (end == std::string::npos) continue;
            std::string value = line.substr(key.size(), end - key.size());
            if (value.rfind("$HOME", 0) == 0) {
                if (!h) continue;
                value = *h + value.substr(5);
            } else if (value.empty() || value[0] != '/') {
                continue;
            }
            while (value.size() > 1 && value.back() == '/') value.pop_back();
            return value;
        }
    }
    return h;
}

std::optional<std::string> create_new_file(const std::string& folder, const std::string& stem,
                                           const std::string& extension, Message& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int n = 1; n < 10000; ++n) {
        const std::string path =
            folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + extension;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            error = Message(N_("cannot write in %s: %s"), folder, std::strerror(errno));
            return std::nullopt;
        }
    }
    error = Message(N_("cannot write in %s: there are too many files of that name"), folder);
    return std::nullopt;
}

std::optional<WindowPlace> read_window_place(const std::string& file) {
    // Read as the data files are: a FIFO, a device or an endless file is no place.
    constexpr std::size_t longest = 256;
    std::vector<std::uint8_t> bytes;
    if (read_data_file(file, longest + 1, bytes) != DataFileRead::ok || bytes.size() > longest)
        return std::nullopt;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string word;
    WindowPlace p;
    int full = 0;
    if (!(in >> word) || word != "window" || !(in >> p.x >> p.y >> p.width >> p.height >> full))
        return std::nullopt;
    if (p.width <= 0 || p.height <= 0 || p.width > 100000 || p.height > 100000 ||
        (full != 0 && full != 1))
        return std::nullopt;
    p.fullscreen = full == 1;
    return p;
}

bool write_window_place(const std::string& file, const WindowPlace& place) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::filesystem::create_directories(folder, ec);
    // A new file of a name nobody else has, put in place of the old one: a run cut short
    // never leaves half a line, a link in the folder is never written through, and a copy
    // left by a crash stands in nobody's way.
    std::string temporary = file + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    const std::string line = "window " + std::to_string(place.x) + ' ' + std::to_string(place.y) +
                             ' ' + std::to_string(place.width) + ' ' +
                             std::to_string(place.height) + ' ' + (place.fullscreen ? "1" : "0") +
                             '\n';
    bool written = fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; written && done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    if (written && std::rename(temporary.c_str(), file.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace ondefica
