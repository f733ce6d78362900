/*
 * Holds the catalogue of places as one constant table and gives two lookups beside it: the rows of
 * a category, and the picture file for a row's continent number. Rows do not store their category;
 * it follows from their position, so the order of the table is itself data. The place search reads
 * the same points to find what lies under its target and lists the names in table order, so moving
 * a row also changes that list.
 */
#include "program/tables/place_catalogue.h"

#include "machine/cp860.h"

namespace ondefica {

// A row holds a name, its point on the world map, its continent number and a second point. World x
// is doubled on the 640-column search screen: PEARL HARBOR at (11, 95) appears at (22, 95). Points
// may repeat, as (155, 61) does for eleven rows, so a point cannot serve as a key. Rows with equal
// world points can still differ in the second one: A TORRE DE BELÉM has (61, 145), O PALÁCIO DE
// SINTRA (57, 145). The search test counts fifteen names around Paris as the panel's fill, which
// matters when adding rows there.
const std::array<PlaceRecord, place_count> place_catalogue = {{
    // Natural places
    {"O MONTE EVERESTE"_cp, 241, 85, 5, 109, 127},
    {"A MONTANHA KILIMANJARO"_cp, 191, 113, 2, 171, 99},
    {"O VULCÃO ETNA"_cp, 163, 77, 1, 179, 159},
    {"O MONTE ARARAT"_cp, 181, 74, 1, 265, 137},
    {"O PÃO DE AÇÚCAR"_cp, 115, 141, 4, 201, 99},
    {"O MONTE BRANCO"_cp, 159, 63, 1, 141, 103},
    {"OS CANYONS DO COLORADO"_cp, 44, 79, 3, 149, 115},
    {"O RIO NILO"_cp, 187, 99, 2, 167, 61},
    {"O RIO MISSISSIPI"_cp, 71, 79, 3, 195, 115},
    {"O RIO AMAZONAS"_cp, 107, 119, 4, 177, 57},
    {"AS CATARATAS DO NIAGARA"_cp, 83, 61, 3, 215, 97},
    {"AS QUEDAS VITÓRIA"_cp, 181, 137, 2, 155, 123},
    {"A FLORESTA AMAZÓNICA"_cp, 93, 121, 4, 155, 65},
    {"O DESERTO DO SARA"_cp, 161, 93, 2, 117, 55},
    {"AS 7000 ILHAS FILIPINAS"_cp, 267, 103, 5, 161, 147},
    {"O MAR MORTO"_cp, 187, 83, 2, 169, 39},
    {"O LAGO BAICAL"_cp, 251, 53, 5, 155, 83},
    {"A LAGUNA DE VENEZA"_cp, 165, 69, 1, 169, 117},
    {"A FOSSA DAS MARIANAS"_cp, 285, 95, 5, 183, 139},
    {"AS GRUTAS DE POSTOJNA"_cp, 167, 71, 1, 187, 121},
    {"A CRATERA DO METEORO"_cp, 47, 85, 3, 149, 133},
    {"A FLORESTA PETRIFICADA"_cp, 47, 85, 3, 149, 133},
    {"A SERRA DA ESTRELA"_cp, 143, 73, 1, 67, 139},
    {"A FÉRTIL LEZÍRIA"_cp, 143, 75, 1, 61, 143},
    // Art treasures
    {"OS COLOSSOS DE MÉMNON"_cp, 181, 89, 2, 159, 49},
    {"A ESFINGE DE GIZÉ"_cp, 181, 89, 2, 159, 49},
    {"O TEMPLO DE ABU-SIMBEL"_cp, 181, 89, 2, 159, 49},
    {"O ESCRIBA SENTADO"_cp, 155, 61, 1, 123, 101},
    {"O BUSTO DE NEFERTITI"_cp, 163, 53, 1, 157, 81},
    {"O TESOURO DE TUTANCAMON"_cp, 179, 85, 2, 157, 43},
    {"O DISCÓBOLO DE MÍRON"_cp, 165, 73, 1, 173, 133},
    {"A VÉNUS DE MILO"_cp, 155, 61, 1, 123, 101},
    {"O DAIBUSTSU DE CAMACURA"_cp, 283, 73, 5, 179, 131},
    {"O JARDIM DAS 15 PEDRAS"_cp, 283, 73, 5, 179, 131},
    {"O BUDA DEITADO"_cp, 229, 105, 5, 99, 159},
    {"CONÍMBRIGA"_cp, 141, 73, 1, 61, 137},
    {"A COROA DE FERRO"_cp, 165, 73, 1, 173, 133},
    {"A TAPECARIA DE BAYEUX"_cp, 149, 59, 1, 107, 93},
    {"O ANJO SORRIDENTE"_cp, 159, 59, 1, 137, 93},
    {"OS LIVROS DE HORAS"_cp, 153, 60, 1, 123, 99},  // Chantilly, just north of Paris
    {"A CUPULA DE S.PEDRO"_cp, 165, 73, 1, 173, 133},
    {"O MOISÉS DE M.ÂNGELO"_cp, 165, 73, 1, 173, 133},
    {"O RELÓGIO DO TEMPO"_cp, 159, 59, 1, 137, 93},
    {"O TOURO DE KHORSABAD"_cp, 155, 61, 1, 123, 101},
    {"A MONTANHA ESCULPIDA"_cp, 57, 77, 3, 167, 117},
    {"O PENSADOR DE RODIN"_cp, 155, 61, 1, 123, 101},
    {"AS JÓIAS DA COROA"_cp, 149, 55, 1, 113, 77},
    {"A GIOCONDA DE DA VINCI"_cp, 155, 61, 1, 123, 101},
    // Great monuments
    {"AS PIRÂMIDES DE GIZÉ"_cp, 181, 89, 2, 159, 49},
    {"OS TEMPLOS DE CARNAQUE"_cp, 181, 89, 2, 159, 49},
    {"O TEMPLO DE SALOMÃO"_cp, 187, 81, 2, 167, 37},
    {"AS CAVERNAS DE AJANTA"_cp, 219, 89, 5, 91, 143},
    {"O PARTÉNON"_cp, 171, 77, 1, 215, 149},
    {"O TADJ MAHALL"_cp, 221, 85, 5, 89, 129},
    {"CROMLECH DE STONEHENGE"_cp, 147, 49, 1, 97, 57},
    {"O CASTELO DOS MAIAS"_cp, 67, 95, 3, 195, 151},
    {"A IGREJA DE NOTRE-DAME"_cp, 155, 61, 1, 123, 101},
    {"MOSTEIRO DOS JERÓNIMOS"_cp, 141, 73, 1, 61, 145},
    {"A CAPELA SISTINA"_cp, 163, 75, 1, 169, 133},
    {"O MOSTEIRO DA BATALHA"_cp, 143, 73, 1, 63, 139},
    {"A PORTA DO SOL"_cp, 147, 73, 1, 83, 137},
    {"A PORTA DE BRANDEBURGO"_cp, 163, 53, 1, 159, 85},
    {"A TORRE DE PISA"_cp, 163, 75, 1, 169, 133},
    {"A TORRE DE BELÉM"_cp, 141, 73, 1, 61, 145},
    {"A ESTÁTUA DE LIBERDADE"_cp, 83, 73, 3, 221, 117},
    {"O PALÁCIO DE VERSALHES"_cp, 155, 61, 1, 123, 101},
    {"O CASTELO DE S.JORGE"_cp, 141, 73, 1, 61, 145},
    {"O PALÁCIO DE SINTRA"_cp, 141, 73, 1, 57, 145},
    {"A PRAÇA DE L'ÉTOILE"_cp, 155, 61, 1, 123, 101},
    {"O ARCO DO TRIUNFO"_cp, 155, 61, 1, 123, 101},
    {"O PALÁCIO DO LOUVRE"_cp, 155, 61, 1, 123, 101},
    {"O CONVENTO DE MAFRA"_cp, 143, 73, 1, 57, 145},
    // Famous places
    {"A CIDADE DO VATICANO"_cp, 165, 73, 1, 171, 129},
    {"O MONTE SINAI"_cp, 185, 83, 2, 167, 41},
    {"O MURO DAS LAMENTAÇÕES"_cp, 187, 81, 2, 169, 37},
    {"O CABO DA BOA ESPERANÇA"_cp, 175, 157, 2, 141, 167},
    {"O MACIÇO DO OLIMPO"_cp, 171, 77, 1, 223, 151},
    {"A ACRÓPOLE DE ATENAS"_cp, 171, 77, 1, 223, 151},
    {"A PRAÇA VERMELHA"_cp, 189, 49, 1, 259, 45},
    {"A VIA ÁPIA"_cp, 163, 73, 1, 171, 133},
    {"AS RUÍNAS DE POMPEIA"_cp, 168, 73, 1, 181, 141},
    {"O VALE DOS REIS"_cp, 183, 97, 2, 163, 57},
    {"PEARL HARBOR"_cp, 11, 95, 3, 75, 149},
    {"A BATALHA DE TRAFALGAR"_cp, 147, 79, 1, 81, 161},
    {"AS PINTURAS DE LASCAUX"_cp, 155, 65, 1, 123, 113},
    {"A CIDADE DE ÉVORA"_cp, 143, 73, 1, 67, 145},
    {"A CIDADE DE CARTAGO"_cp, 165, 81, 1, 155, 165},
    {"O ROCHEDO DE GIBRALTAR"_cp, 147, 79, 1, 79, 165},
    {"A GRANDE MURALHA"_cp, 257, 69, 5, 153, 113},
    {"A CIDADE DE MACHUPICCHU"_cp, 77, 129, 4, 133, 85},
    {"O COLISEU DOS FLÁVIOS"_cp, 163, 73, 1, 171, 133},
    {"O RIO GANGES"_cp, 235, 89, 5, 107, 129},
    {"O CONVENTO DOS METEOROS"_cp, 173, 71, 1, 229, 129},
    {"AS CATACUMBAS DE PARIS"_cp, 155, 61, 1, 123, 101},
    {"UNIVERSIDADE DE COIMBRA"_cp, 143, 74, 1, 62, 138},
    {"O LOCH NESS"_cp, 149, 47, 1, 103, 49},
}};

// Category numbers start at 1, so 1 is taken off before scaling: with the table's blocks of 24
// rows, category 2 starts at index 24, OS COLOSSOS DE MÉMNON, and category 4 at 72, A CIDADE DO
// VATICANO. The argument must be 1 to 4, as it goes unchecked into the pointer arithmetic. The
// span copies nothing and stays valid for the whole run, since the table is static.
std::span<const PlaceRecord, places_per_category> category_rows(int category) {
    return std::span<const PlaceRecord, places_per_category>(
        place_catalogue.data() + places_per_category * (category - 1), places_per_category);
}

// The number stored in the row decides the map, even where geography might suggest another: A
// CIDADE DE CARTAGO carries 1 and so gets EUROPA.PIC. A number outside 1 to 5 gives an empty name
// and no error. The views point at string literals, so callers may keep them.
std::string_view continent_picture(int continent) {
    switch (continent) {
        case 1:
            return "EUROPA.PIC";
        case 2:
            return "AFRICA.PIC";
        case 3:
            return "AMERNOR.PIC";
        case 4:
            return "AMERSUL.PIC";
        case 5:
            return "ASIA.PIC";
        default:
            return "";
    }
}

}  // namespace ondefica
