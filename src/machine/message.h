// A message to the user as its English pattern and the texts that fill it: every room
// says what happened this way, and whoever shows the message puts it in the user's
// language (the launcher, through the message catalogue).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Marks a text for the message catalogue where it is only named, to be translated where it
// is shown.
#define N_(text) text

namespace ondefica {

struct Message {
    const char* pattern = "";        // English, marked with N_; each %s takes one text
    std::vector<std::string> texts;  // in the order of the pattern's %s

    Message() = default;
    template <class... Texts>
    explicit Message(const char* p, Texts&&... t)
        : pattern(p), texts{std::string(std::forward<Texts>(t))...} {}
    bool empty() const { return *pattern == '\0'; }
};

// `pattern` with each %s in turn (or %N$s, the Nth) taken by a text of `texts`, whose
// control bytes are shown escaped (\n, \x1b) so that a message stays one line of plain
// text; %% is a percent sign.
std::string fill(const char* pattern, const std::vector<std::string>& texts);

// The message in English.
inline std::string english(const Message& m) {
    return fill(m.pattern, m.texts);
}

// A text with its control bytes (and bytes that are not UTF-8) escaped, as `fill` shows it.
std::string escaped(const std::string& text);

// How a message is put in the user's language: the launcher sets it once at the start (each
// loaded module has its own, set from the one it is given); English until then.
using Translator = std::string (*)(const Message&);
void set_translator(Translator translator);

// The message in the user's language.
std::string translated(const Message& message);

// Tells the user on standard error, as "ondefica: " and the message in their language, and
// hands it to the listener, if one is set (the host that shows the picture).
void tell(const Message& message);

// Who else is told what `tell` says (nothing: nobody), as text in the user's language.
void set_listener(std::function<void(const std::string&)> listener);

// Whether the bytes are UTF-8 without a NUL: text a person wrote (perhaps with a stray
// control byte), not some other file.
bool looks_like_text(const std::string& bytes);

}  // namespace ondefica
