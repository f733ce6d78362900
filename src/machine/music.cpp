// The music parser: a string of music commands into notes and rests, with the tempo, length,
// octave and style carried from one string to the next.
#include "machine/music.h"

#include <cmath>

namespace ondefica {

double note_frequency(int octave, int semitone) {
    const int from_middle_c = (octave - 3) * 12 + semitone;
    return 261.6255653 * std::pow(2.0, from_middle_c / 12.0);
}

std::optional<MusicScore> parse_music(std::string_view s, MusicSettings& settings,
                                      std::string* error) {
    MusicSettings st = settings;
    MusicScore score;
    std::size_t i = 0;
    const auto fail = [&](const char* what) -> std::optional<MusicScore> {
        if (error) *error = std::string(what) + " at character " + std::to_string(i + 1);
        return std::nullopt;
    };
    const auto upper = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
    const auto number = [&](int& v) {
        const std::size_t start = i;
        long n = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 6)
            n = n * 10 + (s[i++] - '0');
        v = static_cast<int>(n);
        return i > start;
    };
    const auto add_note = [&](double freq, int length, int dots) {
        // Each dot adds half of what the one before added (any number of dots).
        double part = 240.0 / (st.tempo * length);
        double seconds = part;
        for (int d = 0; d < dots; ++d) seconds += (part /= 2);
        const auto micros = static_cast<Micros>(std::llround(seconds * 1e6));
        Micros sounding = micros;
        if (freq > 0) {
            if (st.style == MusicSettings::Style::normal) sounding = micros * 7 / 8;
            if (st.style == MusicSettings::Style::staccato) sounding = micros * 3 / 4;
        } else {
            sounding = 0;
        }
        score.notes.push_back({freq, micros, sounding});
    };
    const auto dots = [&] {
        int d = 0;
        while (i < s.size() && s[i] == '.') ++d, ++i;
        return d;
    };
    while (i < s.size()) {
        const char c = upper(s[i]);
        if (c == ' ' || c == ';') {
            ++i;
            continue;
        }
        ++i;
        int n = 0;
        switch (c) {
            case 'M': {
                if (i >= s.size()) return fail("M without a letter");
                const char m = upper(s[i++]);
                if (m == 'B')
                    st.background = true, score.background = true;
                else if (m == 'F')
                    st.background = false, score.background = false;
                else if (m == 'N')
                    st.style = MusicSettings::Style::normal;
                else if (m == 'L')
                    st.style = MusicSettings::Style::legato;
                else if (m == 'S')
                    st.style = MusicSettings::Style::staccato;
                else
                    return fail("unknown M command");
                break;
            }
            case 'T':
                if (!number(n) || n < 32 || n > 255) return fail("tempo out of 32..255");
                st.tempo = n;
                break;
            case 'L':
                if (!number(n) || n < 1 || n > 64) return fail("length out of 1..64");
                st.length = n;
                break;
            case 'O':
                if (!number(n) || n > 6) return fail("octave out of 0..6");
                st.octave = n;
                break;
            case '>':
                st.octave = std::min(6, st.octave + 1);
                break;
            case '<':
                st.octave = std::max(0, st.octave - 1);
                break;
            case 'P': {
                if (!number(n) || n < 1 || n > 64) return fail("rest length out of 1..64");
                add_note(0, n, dots());
                break;
            }
            case 'N': {
                if (!number(n) || n > 84) return fail("note number out of 0..84");
                if (n == 0)
                    add_note(0, st.length, dots());
                else
                    add_note(note_frequency((n - 1) / 12, (n - 1) % 12), st.length, dots());
                break;
            }
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G': {
                static constexpr int semitones[] = {9, 11, 0, 2, 4, 5, 7};
                int semitone = semitones[c - 'A'];
                if (i < s.size() && (s[i] == '+' || s[i] == '#'))
                    ++semitone, ++i;
                else if (i < s.size() && s[i] == '-')
                    --semitone, ++i;
                int length = st.length;
                if (number(n)) {
                    if (n < 1 || n > 64) return fail("note length out of 1..64");
                    length = n;
                }
                add_note(note_frequency(st.octave, semitone), length, dots());
                break;
            }
            default:
                return fail("unknown music command");
        }
    }
    settings = st;
    return score;
}

}  // namespace ondefica
