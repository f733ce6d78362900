#include "program/tables/quiz_intro.h"

#include "machine/cp860.h"

namespace ondefica {

// Three lines justified to 64 columns and a short closing line.
const std::array<std::string_view, 4> quiz_intro_text = {
    "  O questionário tem  80 perguntas, cada uma  com três respostas"_cp,
    "possíveis, das quais só uma está certa, e testa os seus conheci-"_cp,
    "mentos  sobre os tesouros  da Natureza  e do Homem  descritos no"_cp,
    "programa."_cp,
};

}  // namespace ondefica
