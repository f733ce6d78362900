// Display memory and the whole-screen picture files that hold it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/data_files.h"

namespace ondefica {

// The adapter's 16 KiB: even pixel rows from offset 0, odd rows from 0x2000, 80 bytes a
// row; 2 bits a pixel in mode 1, 1 bit in mode 2, leftmost pixel in the high bits.
inline constexpr std::size_t display_size = 0x4000;
inline constexpr std::size_t display_row_bytes = 80;
using DisplayMemory = std::array<std::uint8_t, display_size>;

// Offset in display memory of the first byte of pixel row y (0..199).
constexpr std::size_t display_row_offset(int y) {
    return static_cast<std::size_t>((y & 1) * 0x2000 + (y >> 1) * display_row_bytes);
}

// Length of a picture file: the 7-byte header and the 16,384 bytes.
inline constexpr std::size_t picture_header_size = 7;
inline constexpr std::size_t picture_file_size = picture_header_size + display_size;

// Why a picture (or another data file) could not be read: not there, there but not
// readable (no access, a folder, a FIFO or a device, a read that failed), or read and
// wrong.
enum class PictureError {
    none,
    missing,
    no_access,
    folder,
    special,
    read_error,
    too_short,
    bad_header
};

// The error that stands for a data file read that did not go (`ok`: none).
PictureError read_problem(DataFileRead read);

// The picture file of a display memory: 0xFD, segment 0xB800, offset 0, length 0x4000
// (little-endian), then the memory.
std::vector<std::uint8_t> encode_picture(const DisplayMemory& memory);

// Reads a picture file's bytes into memory; memory is untouched unless the result is
// none. A single trailing 0x1A byte is accepted.
PictureError decode_picture(std::span<const std::uint8_t> file, DisplayMemory& memory);

// Reads and decodes a file; the read's problem when it cannot be read.
PictureError read_picture_file(const std::string& path, DisplayMemory& memory);

// Writes a picture file; false when it cannot be written.
bool write_picture_file(const std::string& path, const DisplayMemory& memory);

}  // namespace ondefica
