// The host's words: English in the source, Portuguese (or another language) from the
// message catalogues when the environment asks for it.
#pragma once

#include <string>

#include "machine/message.h"

namespace ondefica {

// The text in the host's language (the text itself when no catalogue has it).
const char* tr(const char* english);

// A message of any room in the host's language.
std::string say(const Message& message);

// A (translated) pattern with its %s places filled, as `fill` does.
std::string format(const char* pattern, const std::string& a);
std::string format(const char* pattern, const std::string& a, const std::string& b);
std::string format(const char* pattern, const std::string& a, const std::string& b,
                   const std::string& c);

// The language that LANGUAGE, LC_ALL, LC_MESSAGES or LANG asks for, as the C library reads
// them (LANGUAGE first unless the locale is C or POSIX by name), such as "pt_PT" or "pt"; empty for
// none or the C locale.
std::string wanted_language();

// Makes the host speak the wanted language from the catalogues in `locale_folder`
// (<language>/LC_MESSAGES/ondefica.mo), even when the C library has no locale installed
// for it; the messages are written in UTF-8.
void choose_language(const std::string& locale_folder);

}  // namespace ondefica
