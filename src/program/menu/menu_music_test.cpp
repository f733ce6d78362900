/*
 * Parses the title tune's phrases in order and checks how long each one lasts.
 */
#include "program/menu/menu_music.h"

#include <gtest/gtest.h>

namespace ondefica {
namespace {

TEST(BackgroundMusic, ThePhrasesOfTheTitleTuneLastAsWritten) {
    const double expected_s[] = {2.25, 2.5875, 2.70, 2.1187};
    // Shared by all phrases, so what one sets carries over: only phrase 1 contains MB, yet
    // background must still hold after phrase 4.
    MusicSettings settings;
    for (std::size_t i = 0; i < music_phrases.size(); ++i) {
        const auto score = parse_music(music_phrases[i], settings);
        ASSERT_TRUE(score) << "phrase " << i + 1;
        Micros total = 0;
        for (const auto& n : score->notes) total += n.length;
        EXPECT_NEAR(static_cast<double>(total) / 1e6, expected_s[i], 0.001) << "phrase " << i + 1;
    }
    EXPECT_TRUE(settings.background);
}

}  // namespace
}  // namespace ondefica
