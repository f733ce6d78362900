// Fuzz target: the picture loader. A refused file leaves the display memory untouched; an
// accepted one is exactly a header and the memory, which encodes back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "machine/picture.h"

using namespace ondefica;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DisplayMemory memory;
    memory.fill(0xA5);
    const DisplayMemory before = memory;
    const PictureError result = decode_picture(std::span<const std::uint8_t>(data, size), memory);
    if (result != PictureError::none) {
        if (memory != before) std::abort();
        if (size >= picture_file_size && result == PictureError::too_short) std::abort();
        return 0;
    }
    if (size != picture_file_size && size != picture_file_size + 1) std::abort();
    if (!std::equal(memory.begin(), memory.end(), data + picture_header_size)) std::abort();
    const auto encoded = encode_picture(memory);
    if (!std::equal(encoded.begin(), encoded.end(), data)) std::abort();
    return 0;
}
