// The title's background tune: four phrases kept going while the title waits for a key.
#pragma once

#include <array>
#include <string_view>

#include "program/app/program_state.h"

namespace ondefica {

// The four phrases as music strings; the first switches the music to the background.
inline constexpr std::array<std::string_view, 4> music_phrases = {
    "MBt200l8o4co3bo4l4co3ccL8gfego4co3bo4c",
    "t200l8o4edco4l4do3dp64dl8dco2bo3gp64gf+l4g",
    "t200l8o3abo4co3bagagfefedcdco2ba",
    "t200l8o2go3co2bo3dcedfl4ecp64c",
};

// Queues the next phrase when the queue runs low; never waits.
void play_background_music(App& app);

}  // namespace ondefica
