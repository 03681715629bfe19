/*
 * Drives a bare MusicInterface through opening, starting, fading and stepping, and checks that
 * opening a track and asking for playback answer false.
 */
#include <gtest/gtest.h>

#include "engine/audio/DSoundManager.h"
#include "engine/audio/FModMusicInterface.h"
#include "engine/audio/MusicInterface.h"

namespace {

TEST(SilentMusicTest, DoesNothingAndAnswersFalse) {
    Plinth::MusicInterface music;
    EXPECT_FALSE(music.OpenTrack(1, "music/theme.ogg"));
    music.StartTrack(1, 0, false);
    music.FadeIn(1, -1, 0.1, false);
    music.StepFades();
    EXPECT_FALSE(music.IsPlaying(1));
}

}  // namespace
