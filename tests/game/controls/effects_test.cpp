#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/SkinSettings.h"
#include "game/controls/LevelCompleteEffectControl.h"
#include "game/controls/StarExplosionControl.h"
#include "game/support/sound_trace.h"
#include "hud_skin.h"
#include "platform/system/crand.h"

namespace {

using kandrel::test::HudSkin;
using kandrel::test::SoundTrace;
using zelvo::kandrel::LevelCompleteEffectControl;
using zelvo::kandrel::StarExplosionControl;

constexpr float kEffectStep = 0.01f;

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
        platform::CSrand(7);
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
        effect.update(kEffectStep);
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
        effect.update(kEffectStep);
        ++still;
    }
    // The step that ends the 2.5 s delay starts the slide; the move shows from the next one.
    EXPECT_GE(still, 251);
    EXPECT_LE(still, 252);
    std::vector<int> xs{effect.second_text().position().x};
    for (int step = 0; step < 2; ++step) {
        effect.update(kEffectStep);
        xs.push_back(effect.second_text().position().x);
    }
    EXPECT_EQ(xs, (std::vector<int>{795, 785, 770}));
    EXPECT_EQ(effect.first_text().position().x, -width + 30);
}

// The first shot to end bursts into 32 stars; the other four end while those stars still burn
// and burst nothing.
TEST_P(EffectsTest, ASaluteBurstsIntoThirtyTwoStarsOnce) {
    LevelCompleteEffectControl::Salute salute({400, 300}, 400.0f, 200.0f, 100);
    int steps = 0;
    while (salute.star_count() == 0 && steps < 200) {
        salute.update(kEffectStep);
        ++steps;
    }
    EXPECT_EQ(salute.star_count(), 32);
    int most = 0;
    while (salute.update(kEffectStep) && steps < 3000) {
        most = std::max(most, salute.star_count());
        ++steps;
    }
    EXPECT_EQ(most, 32);
}

// Drawn a step after the burst, the stars stand one by one on a ring round the burst point,
// a sixteenth of a half turn apart, the first below it; each has turned a little on its way.
TEST_P(EffectsTest, TheBurstsStarsStandEvenlyRoundItsPoint) {
    constexpr int kSide = 200;
    // A turn far from half the stars' spacing, so that its sense shows.
    constexpr float kSpeed = 400.0f;
    constexpr float kBurstStep = 0.025f;
    constexpr double kPi = 3.14159265358979323846;
    // Its shots start and fall far off the picture.
    LevelCompleteEffectControl::Salute salute({-100, -100}, -100.0f, -100.0f, static_cast<int>(kSpeed));
    salute.explode({100, 100});
    salute.update(kBurstStep);
    Plinth::MemoryImage canvas;
    canvas.Allocate(kSide, kSide);
    {
        Plinth::Graphics g(&canvas);
        salute.draw(g);
    }
    // The top-left corners of the drawn blots.
    std::vector<uint32_t> pixels(canvas.GetPixels(), canvas.GetPixels() + kSide * kSide);
    std::vector<std::pair<int, int>> blots;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (pixels[static_cast<size_t>(y * kSide + x)] == 0) continue;
            blots.emplace_back(x, y);
            std::vector<std::pair<int, int>> open{{x, y}};
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                if (px < 0 || py < 0 || px >= kSide || py >= kSide) continue;
                uint32_t& p = pixels[static_cast<size_t>(py * kSide + px)];
                if (p == 0) continue;
                p = 0;
                open.insert(open.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
            }
        }
    }
    ASSERT_EQ(blots.size(), 32u);
    // Three times the step of the way out, after a turn of twice the step.
    const double reach = kSpeed * 3 * kBurstStep;
    for (int i = 0; i < 32; ++i) {
        const double angle = i * kPi / 16 + 2 * kBurstStep;
        const double x = 100 - reach * std::sin(angle);
        const double y = 100 + reach * std::cos(angle);
        const bool drawn = std::any_of(blots.begin(), blots.end(), [&](const auto& blot) {
            return std::abs(blot.first - x) <= 1.0 && std::abs(blot.second - y) <= 1.0;
        });
        EXPECT_TRUE(drawn) << "star " << i << " at " << x << ", " << y;
    }
}

TEST_P(EffectsTest, BurstsEndEvenWhenTheSkinLoopsThem) {
    StarExplosionControl burst(root, "root/burst/t", 4);
    EXPECT_FALSE(burst.update(kEffectStep));
    burst.explode({100, 100}, 0, 50.0f, 0.0f, 20.0f);
    EXPECT_TRUE(burst.is_empty());
    burst.explode({100, 100}, 12, 100.0f, 0.0f, 20.0f);
    // Without spread every star flies at the same pace: 20 / 100 = 0.2 s to the radius.
    for (int step = 0; step < 10; ++step) EXPECT_TRUE(burst.update(kEffectStep));
    for (const auto& [x, y] : burst.star_centres())
        EXPECT_NEAR(std::hypot(x - 100.0f, y - 100.0f), 10.0f, 0.01f);
    for (int step = 0; step < 15; ++step) burst.update(kEffectStep);
    ASSERT_EQ(burst.star_centres().size(), 12u);
    for (const auto& [x, y] : burst.star_centres())
        EXPECT_NEAR(std::hypot(x - 100.0f, y - 100.0f), 20.0f, 0.01f);
    int steps = 0;
    while (burst.update(kEffectStep) && steps < 1000) ++steps;
    EXPECT_TRUE(burst.is_empty());
    EXPECT_LT(steps, 30);  // gone when the half-second animation ends
}

INSTANTIATE_TEST_SUITE_P(LoopingOrNot, EffectsTest, ::testing::Bool());

}  // namespace
