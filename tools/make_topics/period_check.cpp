#include "period_check.h"

#include <algorithm>
#include <utility>

#include "machine/cp860.h"

namespace ondefica::period_check {
namespace {

// The country, or countries, that a later country was part of in 1987, and the
// names that renamed cities had then.
constexpr std::string_view soviet_union[] = {"União Soviética", "U.R.S.S.", "URSS"};
constexpr std::string_view yugoslavia[] = {"Jugoslávia"};
constexpr std::string_view czechoslovakia[] = {"Checoslováquia"};
constexpr std::string_view ethiopia[] = {"Etiópia"};
constexpr std::string_view sudan[] = {"Sudão"};
constexpr std::string_view burma[] = {"Birmânia"};
constexpr std::string_view leningrad[] = {"Leninegrado"};
constexpr std::string_view sverdlovsk[] = {"Sverdlovsk"};
constexpr std::string_view bombay[] = {"Bombaim"};
constexpr std::string_view madras[] = {"Madrasta"};
constexpr std::string_view rangoon[] = {"Rangum"};
constexpr std::string_view zaire[] = {"Zaire"};
constexpr std::string_view calcutta[] = {"Calcutá"};
constexpr std::string_view allahabad[] = {"Allahabad"};
// Moldávia is also the old principality, now in Romania.
constexpr std::string_view moldavia[] = {"União Soviética", "U.R.S.S.", "URSS", "Roménia"};
// Geórgia is also a state of the United States.
constexpr std::string_view georgia[] = {"União Soviética", "U.R.S.S.", "URSS", "Estados Unidos"};

enum class Kind { country, city };

struct LaterName {
    std::string_view name;
    // Empty when no name of the time can make it right: it was not in use at all.
    std::span<const std::string_view> of_the_time;
    Kind kind = Kind::country;
};

// Countries of later times, in European Portuguese spelling, and cities renamed since.
// Sérvia and Montenegro are left out, being kingdoms before 1918, and so is Macedónia,
// a region of Greece. São Petersburgo was also the name of the tsars' capital.
constexpr LaterName later_names[] = {
    {"Arménia", soviet_union},
    {"Azerbaijão", soviet_union},
    {"Belarus", soviet_union},
    {"Bielorrússia", soviet_union},
    {"Cazaquistão", soviet_union},
    {"Estónia", soviet_union},
    {"Federação Russa", soviet_union},
    {"Geórgia", georgia},
    {"Letónia", soviet_union},
    {"Lituânia", soviet_union},
    {"Moldávia", moldavia},
    {"Quirguistão", soviet_union},
    {"Rússia", soviet_union},
    {"Tajiquistão", soviet_union},
    {"Turquemenistão", soviet_union},
    {"Ucrânia", soviet_union},
    {"Usbequistão", soviet_union},
    {"Uzbequistão", soviet_union},
    {"Bósnia", yugoslavia},
    {"Croácia", yugoslavia},
    {"Eslovénia", yugoslavia},
    {"Kosovo", yugoslavia},
    {"Macedónia do Norte", {}},
    {"Eslováquia", czechoslovakia},
    {"República Checa", czechoslovakia},
    {"Chéquia", czechoslovakia},
    {"Eritreia", ethiopia},
    {"Sudão do Sul", sudan},
    {"Myanmar", burma},
    {"República Democrática do Congo", zaire},
    {"São Petersburgo", leningrad, Kind::city},
    {"Ecaterimburgo", sverdlovsk, Kind::city},
    {"Mumbai", bombay, Kind::city},
    {"Chennai", madras, Kind::city},
    {"Yangon", rangoon, Kind::city},
    {"Kolkata", calcutta, Kind::city},
    {"Prayagraj", allahabad, Kind::city},
};

// Phrases that only look like a later name: the Russia of the tsars was a country.
constexpr std::string_view allowed_names[] = {
    "czar da Rússia",  "czares da Rússia",    "Rússia dos czares",
    "Rússia czarista", "imperador da Rússia", "império da Rússia",
};

// Words that make a number a measure or a count, not a year: "1993 metros" (the
// Torre of the Serra da Estrela), "2000 milímetros" of rain, "2000 a.C.".
constexpr std::string_view measures[] = {
    "m",      "metros",          "km",         "quilómetros", "milímetros", "centímetros",
    "quilos", "toneladas",       "gramas",     "hectares",    "graus",      "anos",
    "a.C.",   "antes de Cristo", "habitantes", "pessoas",     "espécies",
};

constexpr int first_later_year = last_year + 1;
constexpr int last_checked_year = 2099;

bool is_letter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The code point that ends just before byte `at`, or 0 at the start.
char32_t code_point_before(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return utf8_next(text, start);
}
char32_t code_point_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    return utf8_next(text, at);
}

// Capitals of the letters the texts use (ASCII and Latin-1), other code points kept.
std::string to_upper(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t c = utf8_next(text, i);
        if (c >= U'a' && c <= U'z') {
            out.push_back(static_cast<char>(c - 0x20));
            continue;
        }
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
            c -= 0x20;  // two bytes in UTF-8, like the small letter
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            continue;
        }
        out.append(text.substr(start, i - start));
    }
    return out;
}

// A page read as one text, with the source line of every byte.
struct PageText {
    std::string text;
    std::vector<int> line_of;

    void append(std::string_view piece, int line) {
        text.append(piece);
        line_of.insert(line_of.end(), piece.size(), line);
    }
};

PageText join_page(std::span<const PageLine> page) {
    PageText joined;
    for (const PageLine& line : page) {
        if (!joined.text.empty()) {
            const std::string& text = joined.text;
            const bool split_word = text.back() == '-' &&
                                    is_letter(code_point_before(text, text.size() - 1)) &&
                                    !line.text.empty() && is_letter(code_point_at(line.text, 0));
            if (split_word) {
                joined.text.pop_back();
                joined.line_of.pop_back();
            } else {
                joined.append(" ", line.number);
            }
        }
        joined.append(line.text, line.number);
    }
    return joined;
}

// Capitals with their accents and cedillas dropped, as the program's own capitals are
// often written ("QUESTIONARIO", "LOCAIS CELEBRES"): "ARMÉNIA" becomes "ARMENIA".
std::string without_accents(std::string_view capitals) {
    // The base letters of the capitals U+00C0 to U+00DD; '-' keeps the letter (Æ, Ð, ×, Ø).
    constexpr std::string_view base = "AAAAAA-CEEEEIIII-NOOOOO--UUUUY";
    std::string out;
    std::size_t i = 0;
    while (i < capitals.size()) {
        const std::size_t start = i;
        const char32_t c = utf8_next(capitals, i);
        if (c >= 0xC0 && c <= 0xDD && base[c - 0xC0] != '-')
            out.push_back(base[c - 0xC0]);
        else
            out.append(capitals.substr(start, i - start));
    }
    return out;
}

// A whole word found in a text: where it starts and how many bytes it takes there.
struct Found {
    std::size_t at;
    std::size_t size;
};

// Where `word` stands in `text` as a whole word, written as given, in capitals, or in
// capitals without accents.
std::vector<Found> find_word(std::string_view text, std::string_view word) {
    std::vector<Found> found;
    const std::string capitals = to_upper(word);
    const std::string plain = without_accents(capitals);
    for (const std::string_view form :
         {word, std::string_view(capitals), std::string_view(plain)}) {
        for (std::size_t at = text.find(form); at != std::string_view::npos;
             at = text.find(form, at + 1)) {
            const std::size_t end = at + form.size();
            if (!is_letter(code_point_before(text, at)) && !is_letter(code_point_at(text, end)) &&
                std::none_of(found.begin(), found.end(),
                             [at](const Found& f) { return f.at == at; }))
                found.push_back({at, form.size()});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.at < b.at; });
    return found;
}

void blank_out(std::string& text, std::size_t at, std::size_t length) {
    std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(at), length, ' ');
}

// Whether the text from `at` opens with one of the measures, as a whole word.
bool measure_follows(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    const std::string rest = to_upper(text.substr(at, 40));
    for (const std::string_view measure : measures) {
        const std::string word = to_upper(measure);
        if (rest.starts_with(word) && !is_letter(code_point_at(rest, word.size()))) return true;
    }
    return false;
}

// A finding with the place in the page's text where it starts, to keep text order.
struct Placed {
    std::size_t at;
    std::string reason;
};

void find_later_years(std::string_view text, std::vector<Placed>& findings) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!is_digit(text[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && is_digit(text[at])) ++at;
        if (at - start != 4 || is_letter(code_point_before(text, start))) continue;
        const int value = std::stoi(std::string(text.substr(start, 4)));
        if (value < first_later_year || value > last_checked_year || measure_follows(text, at))
            continue;
        findings.push_back({start, "the year " + std::to_string(value) + " is after " +
                                       std::to_string(last_year) +
                                       ", the atlas's time (a measure after a number, as in "
                                       "\"1993 metros\", is allowed)"});
    }
}

std::string list_of(std::span<const std::string_view> names) {
    std::string list;
    for (const std::string_view name : names) {
        if (!list.empty()) list += " or ";
        list += std::string(name);
    }
    return list;
}

void find_later_names(const std::string& text, std::vector<Placed>& findings) {
    // The countries of the time are looked for with the later names taken out, so
    // that "Sudão do Sul" does not count as naming the Sudan.
    std::string without_later = text;
    for (const LaterName& later : later_names)
        for (const Found& place : find_word(text, later.name))
            blank_out(without_later, place.at, place.size);

    for (const LaterName& later : later_names) {
        const auto places = find_word(text, later.name);
        if (places.empty()) continue;
        const bool named_then = std::any_of(
            later.of_the_time.begin(), later.of_the_time.end(),
            [&](std::string_view then) { return !find_word(without_later, then).empty(); });
        if (named_then) continue;
        const std::string name(later.name);
        for (const Found& place : places)
            findings.push_back(
                {place.at,
                 later.of_the_time.empty()
                     ? "\"" + name + "\" is a name of later times, not in use in " +
                           std::to_string(last_year)
                     : "\"" + name + "\" was not " +
                           (later.kind == Kind::country ? "a country" : "the city's name") +
                           " in " + std::to_string(last_year) + ": the same page must name the " +
                           (later.kind == Kind::country ? "country" : "city") + " of the time (" +
                           list_of(later.of_the_time) + ")"});
    }
}

}  // namespace

std::vector<Finding> check_page(std::span<const PageLine> page) {
    const PageText joined = join_page(page);
    std::string text = joined.text;
    for (const std::string_view allowed : allowed_names)
        for (const Found& place : find_word(text, allowed)) blank_out(text, place.at, place.size);

    std::vector<Placed> placed;
    find_later_years(text, placed);
    find_later_names(text, placed);
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.at < b.at; });
    std::vector<Finding> findings;
    for (Placed& finding : placed)
        findings.push_back({joined.line_of[finding.at], std::move(finding.reason)});
    return findings;
}

}  // namespace ondefica::period_check
