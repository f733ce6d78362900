#include "machine/cp860.h"
#include "program/tables/relief_charts.h"

namespace ondefica {

// Printed line by line under the chart, so the breaks are fixed here; a word carried
// over to the next line ends its first part with a hyphen.
const std::array<std::array<std::string_view, definition_lines>, relief_chart_count>
    relief_definitions = {{
        // Deserts.
        {{
            "Um deserto caracteriza-se pela ausência quase total de"_cp,
            "vegetação, devida principalmente à aridez ou ao frio."_cp,
            "Os desertos frios cobrem as regiões polares, e ainda"_cp,
            "certas zonas de montanha são, pela mesma razão, ver-"_cp,
            "dadeiros desertos. Os desertos áridos, ou quentes, são"_cp,
            "os mais vastos e os mais numerosos."_cp,
        }},
        // Mountains.
        {{
            "As montanhas diferem muito umas das outras na sua ori-"_cp,
            "gem e na sua idade: formaram-se por acção do vulca-"_cp,
            "nismo e dos movimentos da crosta terrestre. O mo-"_cp,
            "vimento mais recente, o enrugamento alpino, que se deu"_cp,
            "na era terciária, levantou as cadeias mais elevadas,"_cp,
            "tais como o Himalaia e os Andes."_cp,
        }},
        // Islands.
        {{
            "Chama-se ilha a toda a porção de terra rodeada de água"_cp,
            "por todos os lados. Certas ilhas são tão grandes que"_cp,
            "só num mapa do mundo ou num globo terrestre se podem"_cp,
            "reconhecer como tal. A maior ilha é a Gronelândia;"_cp,
            "a Austrália, embora rodeada pelas águas, é tida como"_cp,
            "um continente e não como a maior ilha."_cp,
        }},
        // Lakes.
        {{
            "Quanto à origem, os lagos são glaciares, vulcânicos ou"_cp,
            "tectónicos. Alguns lagos glaciares são sedimentares:"_cp,
            "uma barragem natural de sedimentos depositados pelo"_cp,
            "gelo represa o curso de um rio e forma o lago. Outros"_cp,
            "resultam de variações do nível do mar ou de movimen-"_cp,
            "tos da crosta terrestre, que formam bacias."_cp,
        }},
        // Rivers.
        {{
            "Chama-se rio a qualquer curso de água natural que flui"_cp,
            "desde a sua nascente directamente até um lago ou até"_cp,
            "ao mar. Certos rios, quando alimentados de forma dema-"_cp,
            "siado irregular, desaparecem nas areias do deserto. Um"_cp,
            "rio pode nascer de uma fonte, da água de drenagem de"_cp,
            "um terreno ou do derretimento de um glaciar."_cp,
        }},
        // Ocean trenches.
        {{
            "O relevo do fundo do mar é tão acidentado como o dos"_cp,
            "continentes, com planícies, montanhas e vales. As des-"_cp,
            "locações da crosta terrestre rasgam, nesse fundo,"_cp,
            "profundas fracturas a que se dá o nome de fossas. Além"_cp,
            "disso, muitas cadeias de montanhas, picos e cristas"_cp,
            "elevam-se até à superfície das águas e formam ilhas."_cp,
        }},
    }};

}  // namespace ondefica
