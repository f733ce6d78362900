#include "launch/language.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace ondefica {

namespace {

constexpr const char* domain = "ondefica";

// The plain C locale by name, which turns translation off even with LANGUAGE set.
bool is_plain_c(const char* name) {
    return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// A C locale of any character set (C.UTF-8), which asks for no language of its own.
bool is_c_locale(const char* name) {
    return is_plain_c(name) || std::strncmp(name, "C.", 2) == 0;
}

}  // namespace

const char* tr(const char* english) {
    return dgettext(domain, english);
}

std::string say(const Message& message) {
    return message.empty() ? std::string() : fill(tr(message.pattern), message.texts);
}

std::string format(const char* pattern, const std::string& a) {
    return fill(pattern, {a});
}
std::string format(const char* pattern, const std::string& a, const std::string& b) {
    return fill(pattern, {a, b});
}
std::string format(const char* pattern, const std::string& a, const std::string& b,
                   const std::string& c) {
    return fill(pattern, {a, b, c});
}

std::string wanted_language() {
    // As the C library reads them: the locale of the messages from LC_ALL, LC_MESSAGES or
    // LANG; LANGUAGE before it unless that locale is the plain C one, asked for by name.
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    if (locale && is_plain_c(locale)) return "";
    std::string first;
    if (const char* language = std::getenv("LANGUAGE"); language && *language) {
        first = language;
        first = first.substr(0, first.find(':'));  // it may list several
    }
    if (first.empty() && locale) first = locale;
    if (first.empty() || is_c_locale(first.c_str())) return "";
    return first.substr(0, first.find_first_of(".@"));
}

void choose_language(const std::string& locale_folder) {
    const std::string wanted = wanted_language();
    const char* messages = std::setlocale(LC_MESSAGES, "");
    if (!wanted.empty() && (!messages || is_plain_c(messages))) {
        // The locale is not installed here: the C library still reads catalogues of the
        // language in LANGUAGE when the messages' locale is not the plain C one.
        setenv("LANGUAGE", wanted.c_str(), 1);
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    }
    bindtextdomain(domain, locale_folder.c_str());
    // The C library's own texts (strerror's) in UTF-8 too, as the catalogue's are, whatever
    // the character set of the locale.
    bind_textdomain_codeset("libc", "UTF-8");
    bind_textdomain_codeset(domain, "UTF-8");
}

}  // namespace ondefica
