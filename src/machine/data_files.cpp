#include "machine/data_files.h"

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

}  // namespace ondefica
