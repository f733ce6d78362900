// The window's speaker through the sound library's disk driver: two notes with a silence
// between them long enough for the device to pause and resume must lie in the samples as
// far apart as their moments are in emulated time. The sounds are given as the window host
// gives them: each when real time reaches its moment, emulated time running on to the
// sound card's clock (which the disk driver keeps about 0.3 % fast).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "hosts/window/window_speaker.h"
#include "support/temp_folder.h"

namespace ondefica {
namespace {

using Clock = std::chrono::steady_clock;

// Where sound begins after at least 2 ms of silence, in seconds from the capture's start.
std::vector<double> onsets(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    std::vector<double> found;
    int quiet = 44100;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) {
            ++quiet;
            continue;
        }
        if (quiet >= 44100 / 500) found.push_back(static_cast<double>(i) / 44100);
        quiet = 0;
    }
    return found;
}

TEST(WindowSpeaker, PausesAndResumptionsLoseNoTime) {
    // Silences of a few buffers, of many, and of a second and a half: the device pauses in
    // each and resumes for the next note.
    for (const Micros gap : {Micros{150000}, Micros{600000}, Micros{1500000}}) {
        TempFolder folder("speaker_pause");
        const std::string capture = folder.file("card.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        const Clock::time_point start = Clock::now();
        const auto real = [&] {
            return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start)
                .count();
        };
        Micros offset = 0;  // emulated time minus real time
        std::vector<Micros> starts;
        {
            Speaker speaker(50, {});
            ASSERT_TRUE(speaker.open());
            // The host's pace: real time catches up with each sound's moment, the device
            // pausing once it is silent.
            const auto reach = [&](Micros moment) {
                for (;;) {
                    speaker.pause_when_silent();
                    if (const auto wanted = speaker.program_time())
                        offset = std::max(offset, *wanted - real());
                    if (real() + offset >= moment) return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            };
            const Micros note = 100000;
            for (const Micros moment : {Micros{200000}, 200000 + note + gap}) {
                reach(moment);
                speaker.sound({moment, note, note, 440.0, Sound::Kind::tone});
                starts.push_back(moment);
            }
            reach(starts.back() + note + 200000);
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        const std::vector<double> heard = onsets(capture);
        ASSERT_EQ(heard.size(), 2u) << "gap " << gap << " us";
        const double apart_ms = (heard[1] - heard[0]) * 1000;
        const double wanted_ms = static_cast<double>(starts[1] - starts[0]) / 1000;
        EXPECT_NEAR(apart_ms, wanted_ms, 1.0) << "gap " << gap << " us";
    }
}

}  // namespace
}  // namespace ondefica
