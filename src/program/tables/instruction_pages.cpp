#include "program/tables/instruction_pages.h"

#include "machine/cp860.h"

namespace ondefica {

// Full lines are justified to 65 columns by doubling some of the blanks between words;
// a paragraph opens with two blanks, a key description with three. The first line of
// page 4 is one column wider. The last six lines leave the rest of page 4 blank.
const std::array<std::string_view, instruction_lines> instruction_page_text = {
    // Page 1.
    "  A Natureza e o Homem ergueram,  ao longo dos milénios, obras de"_cp,
    "extraordinária beleza e  grandeza, e a arte de  pintores e escul-"_cp,
    "tores deixou-nos quadros  e estátuas que se  tornaram célebres em"_cp,
    "todo o mundo. Quase todos nós  conhecemos o nome de muitos destes"_cp,
    "tesouros, mas nem sempre sabemos dizer em que lugar se encontram,"_cp,
    "quando foram criados ou qual foi a sua história."_cp,
    "  Este programa  é uma base de  dados com informação  sobre esses"_cp,
    "tesouros da Natureza e do Homem e sobre a sua localização geográ-"_cp,
    "fica, que pode consultar com facilidade."_cp,
    // Page 2.
    "  O menu principal tem nove opções. Cada uma das quatro primeiras"_cp,
    "conduz a um outro menu, onde se escolhe o assunto desejado com as"_cp,
    "teclas do cursor e a tecla ENTER; na parte inferior do ecrã surge"_cp,
    "uma breve descrição do assunto assinalado. Quando o texto está no"_cp,
    "ecrã, estão activas as teclas seguintes:"_cp,
    "   L - mostrar no mapa do seu  continente o local onde se situa o"_cp,
    "assunto do texto, assinalado por um pequeno círculo intermitente;"_cp,
    "   I - imprimir o texto na impressora;"_cp,
    "   ESC - escolher um novo assunto."_cp,
    // Page 3.
    "  A quinta opção, PESQUISAR LOCAL, mostra  o mapa do mundo com um"_cp,
    "pequeno alvo que se desloca com as teclas do cursor; sempre que o"_cp,
    "alvo cobre uma zona do globo em que há locais ou objectos da base"_cp,
    "de dados, surge a lista dos seus nomes."_cp,
    "  A sexta opção, RELEVOS TERRESTRES, mostra em gráficos de barras"_cp,
    "horizontais os  maiores desertos,  montanhas, ilhas,  lagos, rios"_cp,
    "e fossas marinhas do globo. Cada gráfico escolhe-se com as teclas"_cp,
    "do cursor e traz a definição física do relevo; a tecla L ou ENTER"_cp,
    "mostra a localização destes relevos no mapa do mundo."_cp,
    // Page 4.
    "  A sétima opção, QUESTIONARIO, apresenta um teste de 80 perguntas"_cp,
    "sobre os lugares e obras descritos no programa."_cp,
    "  A última opção permite sair para o sistema operativo."_cp,
    ""_cp,
    ""_cp,
    ""_cp,
    ""_cp,
    ""_cp,
    ""_cp,
};

}  // namespace ondefica
