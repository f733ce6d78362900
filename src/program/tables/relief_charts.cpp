#include "program/tables/relief_charts.h"

#include "machine/cp860.h"

namespace ondefica {

// clang-format off
const std::array<ReliefChart, relief_chart_count> relief_charts = {{
    {"DESERTOS"_cp, 3000, "SUPERFÍCIE"_cp, "MILHARES DE Km²"_cp,
     {{{"SARA"_cp, 2400}, {"GOBI"_cp, 2000}, {"KALAHARI"_cp, 800}, {"TAKLA-MAKAN"_cp, 500}, {"KARA-KUM"_cp, 280}, {"SIMPSON"_cp, 145}, {"ROUB-AL-KALI"_cp, 132}, {"THAR"_cp, 120}, {""_cp, 0}, {""_cp, 0}}},
     "0      500    1000     1500    2000    2500    3000"_cp,
     relief_definitions[0],
     {{{13, 40}, {9, 61}, {17, 44}, {10, 57}, {10, 53}, {18, 70}, {13, 52}, {12, 57}, {0, 0}, {0, 0}}}},
    {"MONTANHAS"_cp, 12000, "ALTITUDE"_cp, "METROS"_cp,
     {{{"MONTE EVERESTE"_cp, 8848}, {"PICO DO COMUNISMO"_cp, 7495}, {"VULCÃO ACONCÁGUA"_cp, 6958}, {"VULCÃO HUASCARAN"_cp, 6768}, {"MONTE MAC KINLEY"_cp, 6229}, {"VULCÃO QUILIMANJARO"_cp, 5895}, {"VULCÃO CITLATEPETL"_cp, 5700}, {"MONTE ELBRUZ"_cp, 5633}, {"MONTE QUÉNIA"_cp, 5200}, {"MONTE PUNTJAK DJAJA"_cp, 5030}}},
     "0     2000    4000     6000    8000    10000   12000"_cp,
     relief_definitions[1],
     {{{11, 59}, {11, 56}, {21, 23}, {17, 20}, {6, 4}, {15, 49}, {13, 16}, {9, 48}, {15, 47}, {15, 71}}}},
    {"ILHAS"_cp, 3000, "SUPERFÍCIE"_cp, "MILHARES DE Km²"_cp,
     {{{"GRONELÂNDIA"_cp, 2175}, {"NOVA GUINÉ"_cp, 785}, {"BORNÉU"_cp, 735}, {"MADAGÁSCAR"_cp, 590}, {"TERRA DE BAFFIN"_cp, 570}, {"SAMATRA"_cp, 450}, {"GRÂ-BRETANHA"_cp, 230}, {"HONDO"_cp, 225}, {"SULAWESI"_cp, 180}, {"NOVA ZELÂNDIA"_cp, 115}}},
     "0      500    1000     1500    2000    2500    3000"_cp,
     relief_definitions[2],
     {{{3, 30}, {15, 71}, {15, 66}, {18, 51}, {5, 25}, {15, 64}, {7, 38}, {10, 72}, {15, 68}, {19, 78}}}},
    {"LAGOS"_cp, 400, "SUPERFÍCIE"_cp, "MILHARES DE Km²"_cp,
     {{{"MAR CÁSPIO"_cp, 371}, {"LAGO SUPERIOR"_cp, 82}, {"LAGO VITÓRIA"_cp, 68}, {"MAR DE ARAL"_cp, 67}, {"LAGO HURON"_cp, 60}, {"LAGO MICHIGAN"_cp, 58}, {"LAGO TANGANHICA"_cp, 34}, {"LAGO BAICAL"_cp, 32}, {"LAGO NIASSA"_cp, 31}, {"GRANDE LAGO DO URSO"_cp, 30}}},
     "0          100         200         300          400"_cp,
     relief_definitions[3],
     {{{9, 51}, {7, 18}, {15, 47}, {9, 54}, {8, 19}, {8, 21}, {16, 46}, {7, 64}, {16, 48}, {5, 9}}}},
    {"RIOS"_cp, 8000, "COMPRIMENTO"_cp, "KILOMETROS"_cp,
     {{{"NILO"_cp, 6800}, {"MISSISSIPI"_cp, 6400}, {"AMAZONAS"_cp, 6400}, {"YANGTSEKIANG"_cp, 5800}, {"HUANG HO"_cp, 4900}, {"RIO DA PRATA"_cp, 4700}, {"MEKONG"_cp, 4500}, {"LENA"_cp, 4400}, {"AMUR"_cp, 4400}, {"CONGO"_cp, 4300}}},
     "0         2000         4000        6000        8000"_cp,
     relief_definitions[4],
     {{{11, 46}, {11, 18}, {15, 27}, {11, 67}, {10, 68}, {21, 26}, {13, 64}, {4, 65}, {7, 70}, {17, 42}}}},
    {"FOSSAS MARINHAS"_cp, 12000, "PROFUNDIDADE"_cp, "METROS"_cp,
     {{{"MARIANAS"_cp, 11520}, {"TONGA"_cp, 10882}, {"CURILAS"_cp, 10542}, {"FILIPINAS"_cp, 10540}, {"JAPÃO"_cp, 10535}, {"KERMADEC"_cp, 9425}, {"PORTO RICO"_cp, 9219}, {"BOUGAINVILLE"_cp, 9140}, {"YAP"_cp, 8597}, {"SANDWICH"_cp, 8264}}},
     "0     2000    4000     6000    8000    10000   12000"_cp,
     relief_definitions[5],
     {{{12, 72}, {17, 80}, {8, 75}, {14, 69}, {10, 73}, {19, 2}, {12, 24}, {16, 75}, {14, 72}, {23, 34}}}},}};
// clang-format on

}  // namespace ondefica
