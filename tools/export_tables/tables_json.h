// The program's built-in place catalogue and relief charts as JSON, the form in which the
// map tool reads them.
#pragma once

#include <string>

namespace ondefica {

// The catalogue's 96 rows (name, world point, continent, continent point) and the six
// charts' entries with their marker cells, in table order, names in UTF-8; indented by
// two spaces, ending with a newline.
std::string tables_json();

}  // namespace ondefica
