// Fuzz target: the record reader. The input gives a record length, a few record numbers, a
// file name to try and the file's bytes; every record read must be the file's bytes at its
// place, padded with blanks, and no name may reach outside the data folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "machine/devices.h"

using namespace ondefica;

namespace {

const std::string& folder() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ondefica-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    const std::size_t length = 1 + data[0] % 128;
    long numbers[4];
    for (int k = 0; k < 4; ++k)
        numbers[k] = static_cast<std::int16_t>(data[1 + 2 * k] | data[2 + 2 * k] << 8);
    const std::size_t name_length = data[9] % 16;
    if (size < 10 + name_length) return 0;
    const std::string odd_name(reinterpret_cast<const char*>(data + 10), name_length);
    const std::string bytes(reinterpret_cast<const char*>(data + 10 + name_length),
                            size - 10 - name_length);

    const std::string path = folder() + "/RECORDS.TXT";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);

    CountingMeter meter;
    Devices d(meter);
    d.set_data_folder(folder());
    if (!d.open_record_file("RECORDS.TXT", length)) std::abort();
    if (d.record_count() != static_cast<long>((bytes.size() + length - 1) / length)) std::abort();
    for (const long n : numbers) {
        const bool read = d.read_record(n);
        if (read != (n >= 1)) std::abort();
        if (d.record().size() != length) std::abort();
        if (!read) continue;
        std::string expected(length, ' ');
        const std::size_t offset = static_cast<std::size_t>(n - 1) * length;
        if (offset < bytes.size())
            expected.replace(0, std::min(length, bytes.size() - offset), bytes, offset,
                             std::min(length, bytes.size() - offset));
        if (d.record() != expected) std::abort();
    }
    // A name with a separator or a parent step never opens anything; a failed open leaves
    // no file open.
    const bool opened = d.open_record_file(odd_name, length);
    if (opened &&
        (odd_name.find('/') != std::string::npos || odd_name.find("..") != std::string::npos ||
         odd_name.find('\0') != std::string::npos))
        std::abort();
    if (!opened && d.record_file_open()) std::abort();
    d.close_record_file();
    if (d.record_file_open() || d.read_record(1)) std::abort();
    return 0;
}
