/*
 * Turns a pattern and its texts into one line for the user. The translator, or plain English when
 * none is set, yields the text, which goes to standard error and then to the listener. Both hooks
 * are state shared by the whole file. One UTF-8 length check serves both the escaping and the test
 * for text.
 */
#include "machine/message.h"

#include <cstdio>

namespace ondefica {

namespace {

// The length of the UTF-8 character that starts at `at`, or 0 when it is not one.
std::size_t utf8_length(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(at);
    std::size_t n = b < 0x80             ? 1
                    : (b & 0xE0) == 0xC0 ? 2
                    : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4
                                         : 0;
    // C0 and C1 could only start overlong forms of ASCII. The size test comes before the loop,
    // which reads up to n - 1 bytes further on.
    if (n == 0 || (n == 2 && b < 0xC2) || at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_length(text, i);
        if (n > 1 || (n == 1 && b >= 0x20 && b != 0x7F)) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\r') {
            out += "\\r";
        } else {
            // Four characters, such as \x1b, and the closing NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        }
        // Only one byte is passed over, so what follows a broken sequence is tried afresh: C3 41
        // becomes \xc3A.
        ++i;
    }
    return out;
}

namespace {
Translator current_translator = nullptr;
std::function<void(const std::string&)> current_listener;
}  // namespace

void set_listener(std::function<void(const std::string&)> listener) {
    current_listener = std::move(listener);
}

void set_translator(Translator translator) {
    current_translator = translator;
}

std::string translated(const Message& message) {
    return current_translator ? current_translator(message) : english(message);
}

void tell(const Message& message) {
    const std::string text = translated(message);
    std::fprintf(stderr, "ondefica: %s\n", text.c_str());
    if (current_listener) current_listener(text);
}

// An empty string counts as text.
bool looks_like_text(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8_length(bytes, i);
        if (n == 0 || bytes[i] == '\0') return false;
        i += n;
    }
    return true;
}

std::string fill(const char* pattern, const std::vector<std::string>& texts) {
    std::string out;
    std::size_t next = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        // A numbered place leaves `next` alone: in "%2$s %s" the second place takes the first
        // text.
        std::size_t index = next;
        const char* q = p + 1;
        if (*q >= '1' && *q <= '9' && q[1] == '$') {
            index = static_cast<std::size_t>(*q - '1');
            q += 2;
        } else {
            ++next;
        }
        // Only the percent sign is copied here; the characters after it follow in the next rounds.
        if (*q != 's') {  // not a place for a text: the pattern as written
            out += *p;
            continue;
        }
        // A place without a text of its own is filled with nothing.
        if (index < texts.size()) out += escaped(texts[index]);
        // Stops on the 's', which the loop's own step then passes.
        p = q;
    }
    return out;
}

}  // namespace ondefica
