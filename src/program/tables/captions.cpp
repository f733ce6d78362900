/*
 * Stores both captions in code page 860; each assertion repeats its literal, so change the two
 * together.
 */
#include "program/tables/captions.h"

#include "machine/cp860.h"

namespace ondefica {

const std::string_view short_title_caption = "(C)2026 ONDE FICA ?"_cp;
const std::string_view credit_caption = "(C)2026 ONDE FICA ? EDIÇÃO LIVRE, LISBOA"_cp;

static_assert("(C)2026 ONDE FICA ?"_cp.size() == 19);
static_assert("(C)2026 ONDE FICA ? EDIÇÃO LIVRE, LISBOA"_cp.size() == 40);

}  // namespace ondefica
