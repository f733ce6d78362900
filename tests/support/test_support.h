// For tests: a data folder of the test's own, a noise picture that shows any area drawn,
// saved or put back in the wrong place, and ways to read the screen back.
#pragma once

#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "machine/cp860.h"
#include "machine/picture.h"
#include "machine/screen.h"
#include "machine/screen_text.h"
#include "program/app/program_state.h"
#include "program/dispatch/dispatch_screens.h"
#include "program/menu/menu_screens.h"
#include "support/temp_folder.h"

namespace ondefica {

// A fresh folder (tests may run side by side) holding the built data files but the ones
// left out; it goes when the object does.
class TestDataFolder {
  public:
    explicit TestDataFolder(const std::string& tag,
                            std::initializer_list<std::string_view> leave_out = {})
        : folder_(tag) {
        namespace fs = std::filesystem;
        for (const auto& f : fs::directory_iterator(ONDEFICA_BUILD_DATA_DIR)) {
            bool keep = true;
            for (const std::string_view name : leave_out)
                if (f.path().filename() == name) keep = false;
            if (keep) fs::copy_file(f.path(), folder_ / f.path().filename().string());
        }
    }

    std::string path() const { return folder_.path().string(); }
    std::string file(const std::string& name) const { return folder_.file(name); }
    bool write_picture(const std::string& name, const DisplayMemory& memory) const {
        return write_picture_file(file(name), memory);
    }
    bool write_text(const std::string& name, std::string_view bytes) const {
        return folder_.write(name, bytes);
    }

  private:
    TempFolder folder_;
};

// A fixed noise of pixels for a 640x200 picture: 1 or 0 at (x, y).
inline int noise_pixel(int x, int y) {
    const unsigned h = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
    return static_cast<int>((h >> 13) & 1u);
}

// The mode-2 picture of a pixel function.
template <typename PixelAt>
DisplayMemory mode2_picture(PixelAt pixel_at) {
    DisplayMemory m{};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x)
            if (pixel_at(x, y))
                m[display_row_offset(y) + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    return m;
}

// An entry that makes start-up's preparations, selects an option with its window and goes
// on at `next`: a screen entered as a return from another would find it.
template <int choice, int window_top, Entry next>
void prepared_at(App& app) {
    prepare_program(app);
    app.state.menu_choice = choice;
    app.state.menu_window_top = window_top;
    go_to(next);
}

// The nine option names as the menu must show them, entry k for option k.
inline constexpr std::array<std::string_view, 10> expected_menu_names = {"",
                                                                         "LOCAIS NATURAIS",
                                                                         "TESOUROS DA ARTE",
                                                                         "GRANDES MONUMENTOS",
                                                                         "LOCAIS CELEBRES",
                                                                         "PESQUISAR LOCAL",
                                                                         "RELEVOS TERRESTRES",
                                                                         "QUESTIONARIO",
                                                                         "INSTRUCOES",
                                                                         "SISTEMA OPERATIVO"};

// Whether a code page 860 byte is a lower-case (or any) letter of Portuguese text.
inline bool is_lower_letter(char byte) {
    const char32_t c = cp860_to_unicode(static_cast<std::uint8_t>(byte));
    if (c >= U'a' && c <= U'z') return true;
    return std::u32string_view(U"áàâãçéêíóôõúü").find(c) != std::u32string_view::npos;
}

inline bool is_letter(char byte) {
    const char32_t c = cp860_to_unicode(static_cast<std::uint8_t>(byte));
    return is_lower_letter(byte) || (c >= U'A' && c <= U'Z') ||
           std::u32string_view(U"ÁÀÂÃÇÉÊÍÓÔÕÚÜ").find(c) != std::u32string_view::npos;
}

// `count` cells from (row, column) in UTF-8, trailing blanks dropped; "?" for a cell that
// is no character of the font.
inline std::string screen_cells(const Screen& s, int row, int column, int count) {
    std::string bytes = cell_text(s, row, column, count);
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    return cp860_to_utf8(bytes);
}

// Whether the mode-2 Block stands at (x, y) on the screen, pixel for pixel.
inline bool block_at(const Screen& s, int x, int y, const Block& b) {
    for (int r = 0; r < b.height; ++r)
        for (int i = 0; i < b.width_bits; ++i) {
            const int bit = (b.rows[b.row_bytes() * static_cast<std::size_t>(r) +
                                    static_cast<std::size_t>(i / 8)] >>
                             (7 - i % 8)) &
                            1;
            if (s.pixel(x + i, y + r) != bit) return false;
        }
    return true;
}

}  // namespace ondefica
