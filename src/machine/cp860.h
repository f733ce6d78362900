// Code page 860 text: the program's texts are written as UTF-8 literals and turned
// into single-byte code page 860 strings at compile time. A character that the code
// page cannot hold stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondefica {

// Unicode code points of the code page's bytes 0x80 to 0xFF.
inline constexpr std::array<char32_t, 128> cp860_high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E3, 0x00E0, 0x00C1, 0x00E7,  // 0x80
    0x00EA, 0x00CA, 0x00E8, 0x00CD, 0x00D4, 0x00EC, 0x00C3, 0x00C2,  // 0x88
    0x00C9, 0x00C0, 0x00C8, 0x00F4, 0x00F5, 0x00F2, 0x00DA, 0x00F9,  // 0x90
    0x00CC, 0x00D5, 0x00DC, 0x00A2, 0x00A3, 0x00D9, 0x20A7, 0x00D3,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x00D2, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// Unicode code points of the display font's symbols at bytes 1 to 31 and 127.
inline constexpr std::array<char32_t, 32> cp860_low = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18
};
inline constexpr char32_t cp860_house = 0x2302;

// The byte that stands for a code point in running text, if the code page has one.
// ASCII (controls included) passes through; the arrows and other display symbols of
// the low codes are accepted as their symbols.
constexpr std::optional<std::uint8_t> cp860_from_unicode(char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < cp860_high.size(); ++i)
        if (cp860_high[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    for (std::size_t i = 1; i < cp860_low.size(); ++i)
        if (cp860_low[i] == c) return static_cast<std::uint8_t>(i);
    if (c == cp860_house) return 0x7F;
    return std::nullopt;
}

// The code point that a code page 860 byte shows on screen (symbols for 1..31, 127).
constexpr char32_t cp860_to_unicode(std::uint8_t b) {
    if (b >= 0x80) return cp860_high[b - 0x80];
    if (b == 0x7F) return cp860_house;
    if (b < 0x20) return b == 0 ? U' ' : cp860_low[b];
    return b;
}

// Result of a run-time conversion: the bytes, or the 1-based character position of
// the first character that is not valid UTF-8 or has no byte in the code page.
struct Cp860Conversion {
    std::string bytes;
    std::size_t bad_position = 0;  // 0 when the whole text converted
    bool ok() const { return bad_position == 0; }
};

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i, or
// returns 0xFFFFFFFF for a malformed sequence.
constexpr char32_t utf8_next(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFFFFFF;
    }
    if (i + extra >= s.size()) {
        i = s.size();
        return 0xFFFFFFFF;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            i += k;
            return 0xFFFFFFFF;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return c;
}

// Converts UTF-8 text to code page 860 at run time (tools and the script reader).
inline Cp860Conversion utf8_to_cp860(std::string_view text) {
    Cp860Conversion out;
    std::size_t i = 0;
    std::size_t position = 0;
    while (i < text.size()) {
        ++position;
        const char32_t c = utf8_next(text, i);
        const auto b = c == 0xFFFFFFFF ? std::nullopt : cp860_from_unicode(c);
        if (!b) {
            out.bad_position = position;
            return out;
        }
        out.bytes.push_back(static_cast<char>(*b));
    }
    return out;
}

// Converts code page 860 bytes to UTF-8 (dumps and messages).
std::string cp860_to_utf8(std::string_view bytes);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

template <std::size_t N>
struct Cp860Array {
    char bytes[N]{};
    std::size_t size = 0;
};

// Throws while compiling, which makes the build fail, when a character has no byte.
template <std::size_t N>
constexpr Cp860Array<N> convert_literal(const char (&s)[N]) {
    Cp860Array<N> out;
    std::string_view view(s, N - 1);
    std::size_t i = 0;
    while (i < view.size()) {
        const char32_t c = utf8_next(view, i);
        if (c == 0xFFFFFFFF) throw "malformed UTF-8 in a text literal";
        const auto b = cp860_from_unicode(c);
        if (!b) throw "a character that code page 860 cannot hold";
        out.bytes[out.size++] = static_cast<char>(*b);
    }
    return out;
}

template <Utf8Literal S>
struct Cp860Storage {
    static constexpr Cp860Array<sizeof(S.text)> value = convert_literal(S.text);
};

}  // namespace detail

// "texto"_cp: the literal as code page 860 bytes, converted while compiling.
template <detail::Utf8Literal S>
constexpr std::string_view operator""_cp() {
    return {detail::Cp860Storage<S>::value.bytes, detail::Cp860Storage<S>::value.size};
}

}  // namespace ondefica
