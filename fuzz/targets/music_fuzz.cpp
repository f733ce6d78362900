// Fuzz target: the music parser. A refused string leaves the settings as they were and says
// where it failed; an accepted one gives notes of positive length that sound no longer than
// they last, and settings in their ranges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "machine/music.h"

using namespace ondefica;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MusicSettings settings;
    std::string error;
    const auto score = parse_music(text, settings, &error);
    if (!score) {
        const MusicSettings fresh;
        if (error.empty()) std::abort();
        if (settings.tempo != fresh.tempo || settings.length != fresh.length ||
            settings.octave != fresh.octave || settings.background != fresh.background)
            std::abort();
        return 0;
    }
    if (settings.tempo < 32 || settings.tempo > 255) std::abort();
    if (settings.length < 1 || settings.length > 64) std::abort();
    if (settings.octave < 0 || settings.octave > 6) std::abort();
    for (const MusicScore::Note& n : score->notes) {
        if (!std::isfinite(n.frequency_hz) || n.frequency_hz < 0) std::abort();
        if (n.length <= 0 || n.sounding < 0 || n.sounding > n.length) std::abort();
    }
    // The same string again, carrying on from the settings it left: still accepted.
    if (!parse_music(text, settings)) std::abort();
    return 0;
}
