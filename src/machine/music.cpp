// The music parser: a string of music commands into notes and rests, with the tempo, length,
// octave and style carried from one string to the next.
#include "machine/music.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ondefica {

double note_frequency(int octave, int semitone) {
    const int from_middle_c = (octave - 3) * 12 + semitone;
    return 261.6255653 * std::pow(2.0, from_middle_c / 12.0);
}

namespace {

char upper(char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// Reads one music string command by command: each step reads its command's letters and
// numbers from the position reached, and a step that fails names the fault.
class MusicReader {
  public:
    MusicReader(std::string_view text, const MusicSettings& settings) : s_(text), st_(settings) {}

    // The whole string: nothing, or the fault (the position is where it was found).
    const char* read() {
        while (i_ < s_.size()) {
            const char c = upper(s_[i_]);
            ++i_;
            if (c == ' ' || c == ';') continue;
            if (const char* fault = command(c)) return fault;
        }
        return nullptr;
    }
    std::size_t position() const { return i_; }
    const MusicSettings& settings() const { return st_; }
    MusicScore& score() { return score_; }

  private:
    const char* command(char c) {
        switch (c) {
            case 'M':
                return mode();
            case 'T':
                return setting(st_.tempo, 32, 255, "tempo out of 32..255");
            case 'L':
                return setting(st_.length, 1, 64, "length out of 1..64");
            case 'O':
                return setting(st_.octave, 0, 6, "octave out of 0..6");
            case '>':
                st_.octave = std::min(6, st_.octave + 1);
                return nullptr;
            case '<':
                st_.octave = std::max(0, st_.octave - 1);
                return nullptr;
            case 'P':
                return rest();
            case 'N':
                return numbered_note();
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G':
                return named_note(c);
            default:
                return "unknown music command";
        }
    }

    // MB, MF: background or foreground; MN, ML, MS: the style of the notes.
    const char* mode() {
        if (i_ >= s_.size()) return "M without a letter";
        const char m = upper(s_[i_++]);
        if (m == 'B')
            st_.background = true, score_.background = true;
        else if (m == 'F')
            st_.background = false, score_.background = false;
        else if (m == 'N')
            st_.style = MusicSettings::Style::normal;
        else if (m == 'L')
            st_.style = MusicSettings::Style::legato;
        else if (m == 'S')
            st_.style = MusicSettings::Style::staccato;
        else
            return "unknown M command";
        return nullptr;
    }

    // T, L, O: a setting from a number within its range.
    const char* setting(int& value, int lowest, int highest, const char* fault) {
        int n = 0;
        if (!number(n) || n < lowest || n > highest) return fault;
        value = n;
        return nullptr;
    }

    // P: a rest of its own length.
    const char* rest() {
        int n = 0;
        if (!number(n) || n < 1 || n > 64) return "rest length out of 1..64";
        add_note(0, n, dots());
        return nullptr;
    }

    // N: a note by its number from the lowest C (0: a rest), of the current length.
    const char* numbered_note() {
        int n = 0;
        if (!number(n) || n > 84) return "note number out of 0..84";
        if (n == 0)
            add_note(0, st_.length, dots());
        else
            add_note(note_frequency((n - 1) / 12, (n - 1) % 12), st_.length, dots());
        return nullptr;
    }

    // A to G: a note of the current octave, sharp or flat, of its own length or the current.
    const char* named_note(char c) {
        static constexpr int semitones[] = {9, 11, 0, 2, 4, 5, 7};
        int semitone = semitones[c - 'A'];
        if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '#'))
            ++semitone, ++i_;
        else if (i_ < s_.size() && s_[i_] == '-')
            --semitone, ++i_;
        int length = st_.length;
        int n = 0;
        if (number(n)) {
            if (n < 1 || n > 64) return "note length out of 1..64";
            length = n;
        }
        add_note(note_frequency(st_.octave, semitone), length, dots());
        return nullptr;
    }

    // A number of up to six digits; false when there is none.
    bool number(int& v) {
        const std::size_t start = i_;
        long n = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9' && i_ - start < 6)
            n = n * 10 + (s_[i_++] - '0');
        v = static_cast<int>(n);
        return i_ > start;
    }

    int dots() {
        int d = 0;
        while (i_ < s_.size() && s_[i_] == '.') ++d, ++i_;
        return d;
    }

    void add_note(double freq, int length, int dots) {
        // Each dot adds half of what the one before added (any number of dots).
        double part = 240.0 / (st_.tempo * length);
        double seconds = part;
        for (int d = 0; d < dots; ++d) seconds += (part /= 2);
        const auto micros = static_cast<Micros>(std::llround(seconds * 1e6));
        Micros sounding = micros;
        if (freq > 0) {
            if (st_.style == MusicSettings::Style::normal) sounding = micros * 7 / 8;
            if (st_.style == MusicSettings::Style::staccato) sounding = micros * 3 / 4;
        } else {
            sounding = 0;
        }
        score_.notes.push_back({freq, micros, sounding});
    }

    std::string_view s_;
    std::size_t i_ = 0;
    MusicSettings st_;
    MusicScore score_;
};

}  // namespace

std::optional<MusicScore> parse_music(std::string_view s, MusicSettings& settings,
                                      std::string* error) {
    MusicReader reader(s, settings);
    if (const char* fault = reader.read()) {
        if (error)
            *error = std::string(fault) + " at character " + std::to_string(reader.position() + 1);
        return std::nullopt;
    }
    settings = reader.settings();
    return std::move(reader.score());
}

}  // namespace ondefica
