#include "machine/cp860.h"

namespace ondefica {

std::string cp860_to_utf8(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        const char32_t c = cp860_to_unicode(static_cast<std::uint8_t>(ch));
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace ondefica
