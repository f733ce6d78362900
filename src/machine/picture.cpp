/*
 * Turns display memory into whole-screen picture files and back. Reading takes a file's bytes
 * through checks of length, end mark and header before display memory is overwritten; writing
 * builds the complete file in memory first. No state is kept between calls.
 */
#include "machine/picture.h"

#include <fstream>

#include "machine/data_files.h"

namespace ondefica {

namespace {
constexpr std::array<std::uint8_t, picture_header_size> header = {0xFD, 0x00, 0xB8, 0x00,
                                                                  0x00, 0x00, 0x40};
}

std::vector<std::uint8_t> encode_picture(const DisplayMemory& memory) {
    std::vector<std::uint8_t> file(picture_file_size);
    std::copy(header.begin(), header.end(), file.begin());
    std::copy(memory.begin(), memory.end(), file.begin() + picture_header_size);
    return file;
}

PictureError decode_picture(std::span<const std::uint8_t> file, DisplayMemory& memory) {
    // Also keeps the header loop and the copy below within the span; 16,391 bytes pass, or 16,392
    // with the end mark.
    if (file.size() < picture_file_size) return PictureError::too_short;
    if (file.size() > picture_file_size + 1) return PictureError::bad_header;
    if (file.size() == picture_file_size + 1 && file.back() != 0x1A)
        return PictureError::bad_header;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (file[i] != header[i]) return PictureError::bad_header;
    // Stops at picture_file_size, so an end mark is never copied past the end of memory.
    std::copy(file.begin() + picture_header_size, file.begin() + picture_file_size, memory.begin());
    return PictureError::none;
}

PictureError read_problem(DataFileRead read) {
    switch (read) {
        case DataFileRead::ok:
            return PictureError::none;
        case DataFileRead::missing:
            return PictureError::missing;
        case DataFileRead::no_access:
            return PictureError::no_access;
        case DataFileRead::folder:
            return PictureError::folder;
        case DataFileRead::special:
            return PictureError::special;
        // Shares the final return with values outside the enumerators; without a default,
        // compilers can warn of an unhandled one.
        case DataFileRead::read_error:
            break;
    }
    return PictureError::read_error;
}

PictureError read_picture_file(const std::string& path, DisplayMemory& memory) {
    // At most one byte more than a picture with its end mark can hold.
    std::vector<std::uint8_t> bytes;
    // An overlong file can thus yield 16,393 bytes, which decode_picture rejects as bad_header.
    const DataFileRead read = read_data_file(path, picture_file_size + 2, bytes);
    if (read != DataFileRead::ok) return read_problem(read);
    return decode_picture(bytes, memory);
}

bool write_picture_file(const std::string& path, const DisplayMemory& memory) {
    // Binary mode stops Windows expanding 0x0A bytes, which would shift the pixels after them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const auto bytes = encode_picture(memory);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace ondefica
