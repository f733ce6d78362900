#include "period_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondefica::period_check {
namespace {

struct Expected {
    int line;                // the source line the finding must name
    const char* reason_has;  // a piece of its reason
};

struct PageCase {
    const char* what;
    std::vector<std::string> lines;  // the page, its first line being source line 10
    std::vector<Expected> findings;  // in the order of the text; empty: the page is clean
};

constexpr int first_line = 10;

const PageCase page_cases[] = {
    // Years.
    {"a year after 1987", {"Em 1989 abriu-se uma nova entrada."}, {{10, "the year 1989"}}},
    {"the first later year", {"Desde 1988 está fechada."}, {{10, "1988"}}},
    {"1987 itself", {"Em 1987 ainda lá estava."}, {}},
    {"a year of the next century", {"reabriu em 2001."}, {{10, "2001"}}},
    {"a height in metres", {"A Torre tem 1993 metros."}, {}},
    {"a height in m", {"a Torre, 1993 m, é o ponto mais alto."}, {}},
    {"a height in capitals", {"QUE ALTITUDE TEM A TORRE? 1993 METROS"}, {}},
    {"a date before Christ", {"por volta de 2000 a.C. levantaram-se"}, {}},
    {"spelled out before Christ", {"cerca de 2000 antes de Cristo."}, {}},
    {"a unit split at the line end",
     {"Chove muito, em geral mais de 2000 milíme-", "tros por ano."},
     {}},
    {"a unit on the next line", {"O rio tem 2050", "quilómetros."}, {}},
    {"a year at the end of a line", {"De 1961 a", "1989 ficou fechada."}, {{11, "1989"}}},
    {"a word that only starts like a unit", {"Em 1990 metralharam a ponte."}, {{10, "1990"}}},
    {"numbers that are not years",
     {"uns 12 000 anos, 450 000 toneladas, 13,35 metros, 19880 passos, 2400 homens."},
     {}},
    {"two years, in order", {"Em 1990 fechou;", "reabriu em 2001."}, {{10, "1990"}, {11, "2001"}}},
    // Countries.
    {"Arménia alone", {"perto das fronteiras com o Irão e a Arménia."}, {{10, "\"Arménia\""}}},
    {"Arménia with the Soviet Union on the same page",
     {"fica perto da Arménia, uma das", "repúblicas da União Soviética."},
     {}},
    {"an option in capitals",
     {"EM QUE PAÍS FICA O MONTE ARARAT?", "TURQUIA", "IRÃO", "ARMÉNIA"},
     {{13, "Arménia"}}},
    {"capitals with the Soviet Union abbreviated", {"ARMÉNIA", "U.R.S.S."}, {}},
    {"an option in capitals without accents",
     {"EM QUE PAIS FICA O MONTE ARARAT?", "TURQUIA", "IRAO", "ARMENIA"},
     {{13, "Arménia"}}},
    {"capitals without accents on both sides", {"RUSSIA", "UNIAO SOVIETICA"}, {}},
    {"the Congo of Kinshasa was Zaire",
     {"Kinshasa, na República Democrática do Congo"},
     {{10, "Zaire"}}},
    {"in guillemets", {"o nome «Arménia» vem de"}, {{10, "Arménia"}}},
    {"the adjective", {"o escritor arménio e a igreja arménia"}, {}},
    {"Eslovénia without Jugoslávia", {"no Sudoeste da Eslovénia."}, {{10, "Jugoslávia"}}},
    {"Eslovénia with Jugoslávia", {"na Eslovénia, no Noroeste da Jugoslávia."}, {}},
    {"Croácia and Bósnia alone",
     {"entre a Croácia e a", "Bósnia-Herzegovina"},
     {{10, "Croácia"}, {11, "Bósnia"}}},
    {"Rússia as a country", {"Fica na Rússia."}, {{10, "\"Rússia\""}}},
    {"the Russia of the tsars", {"Ivan, o Terrível, czar da Rússia, mandou"}, {}},
    {"Bielorrússia is not read as Rússia",
     {"a Bielorrússia"},
     {{10, "\"Bielorrússia\" was not a country"}}},
    {"Eritreia with Etiópia", {"a Eritreia, província da Etiópia"}, {}},
    {"Sudão do Sul does not name the Sudan", {"no Sudão do Sul"}, {{10, "Sudão do Sul"}}},
    {"Sudão do Sul with the Sudan", {"a região a que chamam Sudão do Sul,", "no Sudão"}, {}},
    {"Macedónia do Norte even with Jugoslávia",
     {"Macedónia do Norte, na Jugoslávia"},
     {{10, "not in use in 1987"}}},
    {"the Macedonia of Greece", {"entre a Tessália e a Macedónia"}, {}},
    {"Geórgia of the United States", {"Atlanta, na Geórgia, nos Estados Unidos"}, {}},
    // Renamed cities.
    {"São Petersburgo as an option",
     {"EM QUE CIDADE FICA A PRAÇA VERMELHA?", "MOSCOVO", "SÃO PETERSBURGO", "VARSÓVIA"},
     {{12, "the city's name"}}},
    {"cities of India renamed since",
     {"de Prayagraj desce a Kolkata"},
     {{10, "Allahabad"}, {10, "Calcutá"}}},
    {"São Petersburgo of the tsars, now Leninegrado",
     {"fundada como São Petersburgo, hoje Leninegrado"},
     {}},
    // Both kinds on one page, in the order of the text.
    {"a country before a year", {"Na Ucrânia, em", "1991, ..."}, {{10, "Ucrânia"}, {11, "1991"}}},
};

TEST(PeriodCheck, PagesOfLaterTimesAreFoundAtTheirLines) {
    for (const PageCase& c : page_cases) {
        SCOPED_TRACE(c.what);
        std::vector<PageLine> page;
        for (std::size_t n = 0; n < c.lines.size(); ++n)
            page.push_back({first_line + static_cast<int>(n), c.lines[n]});
        const auto findings = check_page(page);
        ASSERT_EQ(findings.size(), c.findings.size());
        for (std::size_t k = 0; k < findings.size(); ++k) {
            EXPECT_EQ(findings[k].line, c.findings[k].line) << findings[k].reason;
            EXPECT_NE(findings[k].reason.find(c.findings[k].reason_has), std::string::npos)
                << findings[k].reason;
        }
    }
}

}  // namespace
}  // namespace ondefica::period_check
