// Data files are opened by bare name in the data folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ondefica {

// The path of a data file, or nothing for a name that is not a bare file name (a path
// separator, "..", an empty name or a control character).
std::optional<std::string> data_file_path(const std::string& folder, std::string_view name);

}  // namespace ondefica
