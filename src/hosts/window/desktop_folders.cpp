#include "hosts/window/desktop_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
        std::ifstream in(*config + "/user-dirs.dirs");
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
                                           const std::string& extension, std::string& error) {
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
            error = "cannot write in " + folder + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    error = "cannot write in " + folder + ": too many files of that name";
    return std::nullopt;
}

std::optional<WindowPlace> read_window_place(const std::string& file) {
    std::ifstream in(file);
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
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // A new file put in place of the old one: a run cut short never leaves half a line.
    const std::string temporary = file + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "window " << place.x << ' ' << place.y << ' ' << place.width << ' ' << place.height
            << ' ' << (place.fullscreen ? 1 : 0) << '\n';
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, file, ec);
    if (!ec) return true;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
}

}  // namespace ondefica
