// Checking that a page of the atlas speaks of its own time: the topic pages and the
// questions are written as of 1987, so no later year is told and every country is
// named as it was then. Both text tools run the check on each page (a topic's 14
// lines, a question with its three answers) and refuses the source at the first finding.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondefica::period_check {

// The last year the texts may speak of.
inline constexpr int last_year = 1987;

// One line of a page: its 1-based line in the source file and its UTF-8 text.
struct PageLine {
    int number = 0;
    std::string_view text;
};

// Something on a page that belongs to a later time, and the source line it is on.
struct Finding {
    int line = 0;
    std::string reason;
};

// Every finding of one page, in the order of the text. A word split at a line end
// ("milíme-" / "tros") is read whole, and a number is read with the word on the next
// line, so the breaks of the page never hide or make a finding.
//
// A number from 1988 to 2099 is taken for a year unless a measure follows it
// ("1993 metros", "2000 a.C."). A name of a country of later times ("Arménia",
// "ESLOVÉNIA", in capitals as in the questions) is a finding unless the same page
// also names the country it belonged to then ("União Soviética", "Jugoslávia"); the
// same for a city renamed since ("São Petersburgo" needs "Leninegrado").
std::vector<Finding> check_page(std::span<const PageLine> page);

}  // namespace ondefica::period_check
