// The dot-matrix printer on the parallel port: it reads the byte stream the program sends
// (code page 860 text, carriage return, line feed, form feed and ESC/P control codes) and
// lays the characters out on pages of continuous A4 paper at 10 characters an inch and
// 6 lines an inch.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ondefica {

inline constexpr int paper_columns = 80;  // a line at 10 characters an inch
inline constexpr int paper_lines = 66;    // a page at 6 lines an inch

// How a character is printed.
struct PrintStyle {
    bool double_strike = false;   // ESC G / ESC H: each line struck twice
    bool emphasized = false;      // ESC E / ESC F: each dot struck twice, a little apart
    bool double_width = false;    // ESC W n, SO / DC4: two columns a character
    bool letter_quality = false;  // ESC x n: near letter quality, denser dots
    bool operator==(const PrintStyle&) const = default;
};

// One character on paper; blanks leave no mark and are not kept.
struct PrintedCharacter {
    int page = 0;    // from 0
    int line = 0;    // 0 .. paper_lines - 1
    int column = 0;  // the leftmost column it covers, 0 .. paper_columns - 1
    std::uint8_t code = 0;
    PrintStyle style;
    int width() const { return style.double_width ? 2 : 1; }
    bool operator==(const PrintedCharacter&) const = default;
};

class DotMatrixPrinter {
  public:
    void feed(std::uint8_t byte);
    void feed(std::string_view bytes);

    // Everything printed so far, in the order it was printed.
    const std::vector<PrintedCharacter>& characters() const { return printed_; }
    // Pages the paper has moved through: the last one counts once something is on it.
    int page_count() const;
    bool blank() const { return printed_.empty(); }

    // The print head: where the next character goes and how.
    int page() const { return page_; }
    int line() const { return line_; }
    int column() const { return column_; }
    int left_margin() const { return left_margin_; }
    PrintStyle style() const;

  private:
    enum class Skip { none, fixed, until_nul, page_length, counted };
    void control(std::uint8_t byte);
    void command(std::uint8_t byte);
    void parameters_done();
    void print(std::uint8_t code);
    void new_line();
    void new_page();

    std::vector<PrintedCharacter> printed_;
    int page_ = 0;
    int line_ = 0;
    int column_ = 0;
    int left_margin_ = 0;
    bool line_used_ = false;  // something has moved the head on this line
    PrintStyle style_;
    bool shift_out_ = false;  // SO: double width to the end of the line

    // An escape sequence being read: its command byte and parameters.
    bool after_escape_ = false;
    std::uint8_t command_ = 0;
    std::vector<std::uint8_t> parameters_;
    int wanted_ = 0;      // parameter bytes kept (fixed sequences, heads of counted ones)
    long remaining_ = 0;  // data bytes of a counted sequence still to pass over
    Skip skip_ = Skip::none;
};

}  // namespace ondefica
