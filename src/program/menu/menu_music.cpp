#include "program/menu/menu_music.h"

namespace ondefica {

void play_background_music(App& app) {
    Devices& d = app.dev;
    int& phrase = app.state.music_phrase;
    // Phrase 1 starts on an empty queue; the others follow while the last note of the one
    // before is still sounding, so they join without a gap.
    if (d.notes_pending() == 0 && phrase == 1) {
        d.play_music(music_phrases[0]);
        phrase = 2;
    }
    if (d.notes_pending() == 1 && phrase == 2) {
        d.play_music(music_phrases[1]);
        phrase = 3;
    }
    if (d.notes_pending() == 1 && phrase == 3) {
        d.play_music(music_phrases[2]);
        phrase = 4;
    }
    if (d.notes_pending() == 1 && phrase == 4) {
        d.play_music(music_phrases[3]);
        phrase = 1;
    }
}

}  // namespace ondefica
