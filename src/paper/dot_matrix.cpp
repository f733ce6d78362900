/*
 * Turns a printer byte stream into characters placed on pages. Each byte goes one of four ways: it
 * names a command after an escape, joins the sequence being read, acts as a control code, or is
 * printed. The reading state lives in members, so a sequence may be split across feed() calls.
 * Commands change the style and margin that later characters pick up, and every mark is appended
 * to printed_ with its page, line and column.
 */
#include "paper/dot_matrix.h"

#include <algorithm>

#include "machine/printer_commands.h"

namespace ondefica {

namespace {

constexpr std::size_t most_tab_stops = 64;  // a tab list longer than this is garbage

bool switched_on(std::uint8_t n) {
    return (n & 1) != 0;  // 0 / 1 and '0' / '1' alike
}

}  // namespace

void DotMatrixPrinter::feed(std::string_view bytes) {
    for (const char c : bytes) feed(static_cast<std::uint8_t>(c));
}

void DotMatrixPrinter::feed(std::uint8_t b) {
    if (after_escape_) {
        after_escape_ = false;
        command(b);
        return;
    }
    switch (skip_) {
        case Skip::none:
            break;
        case Skip::until_nul: {
            // ESC b takes a channel number before its list
            const std::size_t lead = command_ == 'b' ? 1 : 0;
            parameters_.push_back(b);
            // The size is tested after the push, so the first byte of ESC b never ends the list,
            // even when it is 0. Without a NUL, the 65th byte ends it.
            if ((b == 0 && parameters_.size() > lead) || parameters_.size() > most_tab_stops)
                parameters_done();
            return;
        }
        case Skip::fixed:
        case Skip::page_length:
        case Skip::counted:
            // These three share the collecting of wanted_ bytes; only a counted sequence stays
            // here afterwards, to pass over its data.
            if (parameters_.size() < static_cast<std::size_t>(wanted_)) {
                parameters_.push_back(b);
                if (parameters_.size() == static_cast<std::size_t>(wanted_)) {
                    if (skip_ == Skip::page_length && parameters_[0] == 0) {
                        // The second byte then ends the sequence whatever its value, while a
                        // nonzero first byte ends it alone.
                        ++wanted_;  // ESC C NUL n: the length in inches follows
                        skip_ = Skip::fixed;
                        return;
                    }
                    if (skip_ != Skip::counted) {
                        parameters_done();
                        return;
                    }
                    // image and extended sequences: a count of data bytes to pass over
                    const auto n = static_cast<long>(parameters_[wanted_ - 2]) +
                                   256L * parameters_[wanted_ - 1];
                    // The count is the last two head bytes, low byte first: 3, 0 gives 3. For '*'
                    // with m = 33 and a count of 2, 2 * 3 = 6 data bytes follow.
                    long data = n;
                    if (command_ == '^') data = 2 * n;
                    if (command_ == '*') {
                        const std::uint8_t m = parameters_[0];
                        data = n * (m >= 64 ? 6 : m >= 32 ? 3 : 1);
                    }
                    if (command_ == '&')
                        data = 12L * (std::max(0, parameters_[2] - parameters_[1] + 1));
                    remaining_ = data;
                    // An empty sequence must end here, or the countdown below would swallow the
                    // byte after it.
                    if (remaining_ <= 0) parameters_done();
                }
                return;
            }
            if (--remaining_ <= 0) parameters_done();
            return;
    }
    // Reached only outside a sequence, so an escape value among parameters or image data is plain
    // data.
    if (b == printer_escape) {
        after_escape_ = true;
    } else if (b < 32 || b == 127) {
        control(b);
    } else {
        print(b);
    }
}

void DotMatrixPrinter::command(std::uint8_t b) {
    command_ = b;
    parameters_.clear();
    remaining_ = 0;
    const int n = escape_parameter_count(b);
    if (n == 0) {
        parameters_done();
        return;
    }
    if (n > 0) {
        skip_ = Skip::fixed;
        wanted_ = n;
        return;
    }
    // Only a negative count gets here: the length depends on the bytes that follow.
    switch (b) {
        case 'B':
        case 'D':
        case 'b':
            skip_ = Skip::until_nul;
            break;
        case 'C':
            skip_ = Skip::page_length;
            wanted_ = 1;
            break;
        case 'K':
        case 'L':
        case 'Y':
        case 'Z':
            skip_ = Skip::counted;
            wanted_ = 2;
            break;
        default:
            skip_ = Skip::counted;
            wanted_ = 3;
            break;  // '^', '*', '(', '&'
    }
}

// Runs once a sequence has been read and applies its effect. Clearing skip_ returns the next byte
// to normal reading.
void DotMatrixPrinter::parameters_done() {
    skip_ = Skip::none;
    const std::uint8_t p = parameters_.empty() ? 0 : parameters_[0];
    switch (command_) {
        case '@':
            style_ = {};
            shift_out_ = false;
            left_margin_ = 0;
            // Page and line stay as they are, and a line already begun keeps its head position.
            if (!line_used_) column_ = 0;
            break;
        case 'E':
            style_.emphasized = true;
            break;
        case 'F':
            style_.emphasized = false;
            break;
        case 'G':
            style_.double_strike = true;
            break;
        case 'H':
            style_.double_strike = false;
            break;
        case 'x':
            style_.letter_quality = switched_on(p);
            break;
        case 'W':
            style_.double_width = switched_on(p);
            break;
        case 14:
            shift_out_ = true;
            break;  // ESC SO
        // One byte replaces three styles at once: 0x30 sets double strike and double width and
        // clears emphasized. Letter quality is untouched.
        case '!':
            style_.emphasized = (p & 0x08) != 0;
            style_.double_strike = (p & 0x10) != 0;
            style_.double_width = (p & 0x20) != 0;
            break;
        case 'l':
            // a margin that leaves no room for a double-width character is refused
            if (p <= paper_columns - 2) {
                left_margin_ = p;
                // On a line already begun, the margin waits for the next carriage return or new
                // line.
                if (!line_used_) column_ = p;
            }
            break;
        default:
            break;  // accepted and without effect on this paper: ESC ~ among them
    }
    parameters_.clear();
}

void DotMatrixPrinter::control(std::uint8_t b) {
    switch (b) {
        case '\r':
            column_ = left_margin_;
            line_used_ = false;
            break;
        case '\n':
        case 11:  // vertical tab, with no stops set: a line feed
            new_line();
            break;
        case '\f':
            new_page();
            break;
        case 8: {  // back space
            const int w = style().double_width ? 2 : 1;
            column_ = std::max(left_margin_, column_ - w);
            break;
        }
        case 9: {  // tab: every eighth column from the margin
            // With margin 2 and column 3 this gives 2 + (1 / 8 + 1) * 8 = 10. A stop past the
            // right edge leaves the head where it is.
            const int next = left_margin_ + ((column_ - left_margin_) / 8 + 1) * 8;
            if (next < paper_columns) {
                column_ = next;
                line_used_ = true;
            }
            break;
        }
        case 14:
            shift_out_ = true;
            break;
        case 20:
            shift_out_ = false;
            break;
        default:
            break;  // bell, condensed, cancel and the rest: nothing on paper
    }
}

void DotMatrixPrinter::print(std::uint8_t code) {
    // Read before a possible wrap: new_line() clears shift_out_, but this character keeps the
    // style it arrived with.
    const PrintStyle s = style();
    const int w = s.double_width ? 2 : 1;
    // What does not fit on the rest of the line goes on the next one.
    if (column_ + w > paper_columns && column_ > left_margin_) new_line();
    if (code != ' ') printed_.push_back({page_, line_, column_, code, s});
    // The column may rest at 80. The wrap waits for another character, so a full line followed by
    // a line feed advances one line, not two.
    column_ += w;
    line_used_ = true;
}

void DotMatrixPrinter::new_line() {
    column_ = left_margin_;
    line_used_ = false;
    shift_out_ = false;
    if (++line_ >= paper_lines) {
        line_ = 0;
        ++page_;
    }
}

// Advances even from a blank page, so two form feeds in a row leave one empty.
void DotMatrixPrinter::new_page() {
    column_ = left_margin_;
    line_used_ = false;
    shift_out_ = false;
    line_ = 0;
    ++page_;
}

PrintStyle DotMatrixPrinter::style() const {
    // Shift out is laid over a copy, so ending it brings back the width set by ESC W.
    PrintStyle s = style_;
    if (shift_out_) s.double_width = true;
    return s;
}

int DotMatrixPrinter::page_count() const {
    // Pages never go backwards, so the last mark has the highest page number.
    return printed_.empty() ? 0 : printed_.back().page + 1;
}

}  // namespace ondefica
