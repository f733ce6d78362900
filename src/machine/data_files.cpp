#include "machine/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ondefica {

std::optional<std::string> data_file_path(const std::string& folder, std::string_view name) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20) return std::nullopt;
    }
    if (name.find("..") != std::string_view::npos) return std::nullopt;
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

DataFileRead read_data_file(const std::string& path, std::size_t limit,
                            std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // Without O_NONBLOCK the opening of a FIFO waits for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return DataFileRead::missing;
        return errno == EACCES || errno == EPERM ? DataFileRead::no_access
                                                 : DataFileRead::read_error;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) return DataFileRead::read_error;
    if (S_ISDIR(st.st_mode)) return DataFileRead::folder;
    if (!S_ISREG(st.st_mode)) return DataFileRead::special;
    // Read up to the limit whatever the size says: some files tell no size.
    bytes.resize(limit);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes.clear();
            return DataFileRead::read_error;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return DataFileRead::ok;
}

}  // namespace ondefica
