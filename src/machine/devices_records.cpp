// Record files: one data file at a time, read whole within a limit, a record at a time.
#include <algorithm>
#include <cstring>

#include "machine/data_files.h"
#include "machine/devices.h"

namespace ondefica {

// ---- record files

bool Devices::open_record_file(std::string_view name, std::size_t record_length,
                               std::size_t byte_limit) {
    meter_.spend(cost::record);
    close_record_file();
    const auto path = data_file_path(data_folder_, name);
    record_problem_ = PictureError::missing;
    if (!path || record_length == 0) return false;
    auto file = std::make_unique<RecordFile>();
    record_problem_ = read_problem(read_data_file(*path, byte_limit, file->bytes));
    if (record_problem_ != PictureError::none) return false;
    file->length = record_length;
    record_file_ = std::move(file);
    record_.assign(record_length, ' ');
    return true;
}

bool Devices::read_record(long n) {
    meter_.spend(cost::record);
    if (!record_file_ || n < 1) return false;
    const std::size_t length = record_file_->length;
    const auto& bytes = record_file_->bytes;
    record_.assign(length, ' ');
    // Compared in records first, so that a huge record number cannot wrap to a real one.
    const auto index = static_cast<std::size_t>(n - 1);
    const std::size_t offset = index * length;
    if (index < (bytes.size() + length - 1) / length) {
        const std::size_t available = std::min(length, bytes.size() - offset);
        std::memcpy(record_.data(), bytes.data() + offset, available);
    }
    return true;
}

void Devices::close_record_file() {
    meter_.spend(cost::call);
    record_file_.reset();
}

long Devices::record_count() const {
    if (!record_file_) return 0;
    const std::size_t length = record_file_->length;
    return static_cast<long>((record_file_->bytes.size() + length - 1) / length);
}

}  // namespace ondefica
