/*
 * Prints the selected topic and returns to the text page's key loop. The printout has a heading
 * with credit, date and time, the category and place names between two rules, and then the topic's
 * records. It needs the topic file still open and the chooser's category_places filled. The
 * printer fault handler ends in the same key loop but restores the ordinary key line.
 */
#include "program/tables/captions.h"
#include "program/topics/topics_files.h"
#include "program/topics/topics_screens.h"
#include "program/topics/topics_viewer.h"

namespace ondefica {

namespace {

// Margin at column 3, double-strike, near-letter quality and the printer's own mode.
constexpr std::string_view printer_setup = "\x1bl\x03\x1bG\x1bx1\x1b~11";
constexpr std::string_view double_width_on = "\x1bW1";
constexpr std::string_view double_width_off = "\x1bW0";
constexpr std::string_view printer_normal = "\x1b~10";

}  // namespace

void printing_start(App& app) {
    Screen& s = app.screen;
    Devices& d = app.dev;
    const TopicsState& t = app.topics;
    app.check_point();
    s.locate(key_line_row, key_line_column);
    s.print_spaces(23);
    s.print_text("IMPRIMINDO ...", same_line);
    s.print_spaces(30);
    s.print_text("", end_line);
    app.check_point();

    const std::string rule(70, '*');
    const std::string_view name =
        t.category_places[static_cast<std::size_t>(t.selection.selected_entry - 1)].name;
    d.printer_print(printer_setup, same_line);
    d.printer_print(credit_caption, same_line);
    d.tab_to(60);
    d.printer_print(d.date_text(), same_line);
    d.printer_print("  ", same_line);
    d.printer_print(d.time_text().substr(0, 5), end_line);
    // The double-width code rides at the end of this line so that it covers the two name lines; it
    // is switched off after the place name, before the second rule.
    d.printer_print(std::string(printer_normal) + rule + std::string(double_width_on), end_line);
    // menu_names is indexed by the choice itself, unlike category_places, which takes the entry
    // less one.
    d.printer_print(app.state.menu_names[static_cast<std::size_t>(app.state.menu_choice)],
                    end_line);
    // Start and length always add up to 74, which aligns the names at their right end: 10
    // characters start at 64, 20 at 54.
    d.tab_to(74 - static_cast<int>(name.size()));
    d.printer_print(std::string(name) + std::string(double_width_off), end_line);
    d.printer_print(rule, end_line);
    d.printer_print("", end_line);
    const int first = first_record(t.selection.selected_entry);
    // Entry 24 covers records 323 to 336, the last of the file's 24 * 14. The cut to 70 characters
    // matches the width of the rule.
    for (int n = first; n < first + records_per_topic; ++n) {
        d.read_record(n);
        d.printer_print(std::string_view(d.record()).substr(0, 70), end_line);
    }
    app.check_point();
    // The print ends in this pause; a printer that loses it then ends the pause at once.
    d.busy_wait_after_print(100000);
    app.check_point();
    write_key_line(s, printed_key_line);
    // Must agree with the line just written, because text_page_target uses this flag to choose the
    // line in which it looks up a pointer press.
    app.topics.printed_key_line = true;
    go_to(viewer_key_loop);
}

// Shows the message in place of the key line for a while, then gives up the print: it goes to the
// key loop, not back into printing_start.
void printer_fault_handler(App& app) {
    Screen& s = app.screen;
    s.locate(key_line_row, key_line_column);
    s.print_spaces(17);
    s.print_text("A IMPRESSORA NÃO ESTÁ «ON LINE»"_cp, same_line);
    s.print_spaces(18);
    app.dev.busy_wait(2000);
    s.locate(key_line_row, key_line_column);
    s.print_spaces(31);
    s.print_text("", end_line);
    write_key_line(s, viewer_key_line);
    app.topics.printed_key_line = false;
    go_to(viewer_key_loop);
}

}  // namespace ondefica
