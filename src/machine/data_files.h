// Data files are opened by bare name in the data folder, and every reader opens them the
// same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondefica {

// The path of a data file, or nothing for a name that is not a bare file name (a path
// separator, "..", an empty name or a control character).
std::optional<std::string> data_file_path(const std::string& folder, std::string_view name);

// How a data file read went: read, not there, or there but not readable, with the reason
// (no access, a folder, a FIFO or a device, a read that failed).
enum class DataFileRead { ok, missing, no_access, folder, special, read_error };

// Reads at most `limit` bytes of the file into `bytes` (bytes past the limit are never
// read). Never blocks on a FIFO or a device and never reads an endless file whole.
DataFileRead read_data_file(const std::string& path, std::size_t limit,
                            std::vector<std::uint8_t>& bytes);

}  // namespace ondefica
