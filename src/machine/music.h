// Music strings: the notes, rests and modes a string of music commands makes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/emulated_time.h"

namespace ondefica {

// A parsed music string: the sounds it makes and whether it switches background mode.
struct MusicScore {
    struct Note {
        double frequency_hz;  // 0: rest
        Micros length;
        Micros sounding;
    };
    std::vector<Note> notes;
    std::optional<bool> background;  // MB / MF
};

// Music state carried from one string to the next (tempo, length, octave).
struct MusicSettings {
    int tempo = 120;
    int length = 4;
    int octave = 4;
    bool background = false;
    enum class Style { normal, legato, staccato } style = Style::normal;
};

// Parses a music string; nothing on an error, with the position of the fault in `error`.
std::optional<MusicScore> parse_music(std::string_view commands, MusicSettings& settings,
                                      std::string* error = nullptr);

// Frequency of a note: octave 0..6, note 0..11 from C; middle C is the first of octave 3.
double note_frequency(int octave, int semitone);

}  // namespace ondefica
