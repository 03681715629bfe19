#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/plinth/Control.h"
#include "framework/plinth/SkinSettings.h"
#include "game/controls/LevelCompleteEffectControl.h"
#include "game/controls/StarExplosionControl.h"
#include "game/support/sound_trace.h"
#include "hud_skin.h"

namespace {

using kandrel::test::HudSkin;
using kandrel::test::SoundTrace;
using zelvo::kandrel::LevelCompleteEffectControl;
using zelvo::kandrel::StarExplosionControl;

constexpr float kStep = 0.01f;

// Star sheets of four 2 x 2 cels playing for half a second, looping or not as the skin says.
std::string StarSkin(bool loop) {
    std::string stars;
    for (int i = 0; i < 4; ++i)
        stars += "<t" + std::to_string(i) + " play_time=\"0.5\" loop=\"" + (loop ? "true" : "false") + "\"/>";
    return "<root><level_complete_text position=\"300 200\"/><level_complete_effect_star>" + stars +
           "</level_complete_effect_star><burst>" + stars + "</burst></root>";
}

std::vector<HudSkin::Picture> StarPictures() {
    std::vector<HudSkin::Picture> pictures;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back({"root/level_complete_effect_star/t" + std::to_string(i), 2, 2, 0xFFFF0000u, 4});
        pictures.push_back({"root/burst/t" + std::to_string(i), 2, 2, 0xFF00FF00u, 4});
    }
    return pictures;
}

class EffectsTest : public ::testing::TestWithParam<bool> {
protected:
    EffectsTest()
        : skin(StarPictures(), {"root/level_complete_text/font"}, StarSkin(GetParam()),
               "<root><level_complete text_1=\"12\" text_2=\"3456\"/></root>") {
        root.set_size({800, 600});
        std::srand(7);
    }
    HudSkin skin;
    zelvo::plinth::Control root;
};

TEST_P(EffectsTest, SalutesEndOnceEvenWhenTheSkinLoopsTheirSparks) {
    SoundTrace sounds;
    LevelCompleteEffectControl effect(root);
    EXPECT_FALSE(effect.is_visible());
    effect.update(1.0f);  // before the start: nothing moves
    EXPECT_EQ(effect.fade(), 0.0f);
    EXPECT_EQ(sounds.keys, "");

    effect.start();
    EXPECT_TRUE(effect.is_running());
    EXPECT_TRUE(effect.is_visible());
    EXPECT_FALSE(effect.salutes_done());
    EXPECT_EQ(sounds.count("/level_complete/salute_shoot"), 1);

    int turned_done = 0;
    bool was_done = false;
    for (int step = 0; step < 3000; ++step) {  // 30 seconds
        effect.update(kStep);
        if (effect.salutes_done() != was_done) {
            ++turned_done;
            was_done = effect.salutes_done();
        }
        if (step == 98) {
            EXPECT_EQ(sounds.count("/level_complete/salute_shoot"), 1) << "salute C before 1 s";
        }
        if (step == 101) {
            EXPECT_EQ(sounds.count("/level_complete/salute_shoot"), 2) << "salute C at 1 s";
        }
    }
    EXPECT_EQ(turned_done, 1);
    EXPECT_TRUE(effect.salutes_done());
    EXPECT_TRUE(effect.is_running());  // the effect itself runs on with the scene
    EXPECT_EQ(effect.fade(), 1.0f);
    // Three salutes, each burst once by its first shot to end.
    EXPECT_EQ(sounds.count("/level_complete/salute_explosion"), 3);
    EXPECT_EQ(sounds.count("/level_complete/move_text_start"), 1);
    EXPECT_EQ(sounds.count("/level_complete/move_text_fin"), 1);
    // The texts meet edge to edge at the meeting x.
    EXPECT_EQ(effect.first_text().position().x + effect.first_text().size().x, 300);
    EXPECT_EQ(effect.second_text().position(), (zelvo::plinth::Point{300, 200}));
    EXPECT_EQ(effect.first_text().position().y, 200);
}

TEST_P(EffectsTest, TextsWaitTwoAndAHalfSecondsThenSlideFasterEachStep) {
    LevelCompleteEffectControl effect(root);
    const int width = effect.first_text().size().x;
    EXPECT_EQ(effect.first_text().position().x, -width);
    EXPECT_EQ(effect.second_text().position().x, 800);
    effect.start();
    int still = 0;
    while (effect.second_text().position().x == 800 && still < 400) {
        effect.update(kStep);
        ++still;
    }
    // The step that ends the 2.5 s delay starts the slide; the move shows from the next one.
    EXPECT_GE(still, 251);
    EXPECT_LE(still, 252);
    std::vector<int> xs{effect.second_text().position().x};
    for (int step = 0; step < 2; ++step) {
        effect.update(kStep);
        xs.push_back(effect.second_text().position().x);
    }
    EXPECT_EQ(xs, (std::vector<int>{795, 785, 770}));
    EXPECT_EQ(effect.first_text().position().x, -width + 30);
}

TEST_P(EffectsTest, BurstsEndEvenWhenTheSkinLoopsThem) {
    StarExplosionControl burst(root, "root/burst/t", 4);
    EXPECT_FALSE(burst.update(kStep));
    burst.explode({100, 100}, 0, 50.0f, 0.0f, 20.0f);
    EXPECT_TRUE(burst.is_empty());
    burst.explode({100, 100}, 12, 100.0f, 0.0f, 20.0f);
    // Without spread every star flies at the same pace: 20 / 100 = 0.2 s to the radius.
    for (int step = 0; step < 10; ++step) EXPECT_TRUE(burst.update(kStep));
    for (const auto& [x, y] : burst.star_centres())
        EXPECT_NEAR(std::hypot(x - 100.0f, y - 100.0f), 10.0f, 0.01f);
    for (int step = 0; step < 15; ++step) burst.update(kStep);
    ASSERT_EQ(burst.star_centres().size(), 12u);
    for (const auto& [x, y] : burst.star_centres())
        EXPECT_NEAR(std::hypot(x - 100.0f, y - 100.0f), 20.0f, 0.01f);
    int steps = 0;
    while (burst.update(kStep) && steps < 1000) ++steps;
    EXPECT_TRUE(burst.is_empty());
    EXPECT_LT(steps, 30);  // gone when the half-second animation ends
}

INSTANTIATE_TEST_SUITE_P(LoopingOrNot, EffectsTest, ::testing::Bool());

}  // namespace
