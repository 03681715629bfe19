// The options screen driven by the player: sliders heard at once, OK stores and applies, Cancel
// and Escape put the volumes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_pack.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Sounds.h"
#include "game/app/Options.h"
#include "game/screens/OptionsScreen.h"
#include "support/fake_audio.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::FakeMusic;
using kandrel::test::FakeSounds;
using zelvo::plinth::Point;
using zelvo::plinth::ScreenControl;

const std::string kOptions = "root/options";
// The sliders: 220 wide with a 24-pixel thumb, so 196 pixels of travel.
constexpr int kTravel = 196;
const Point kMusicSlider{100, 40};
const Point kSoundSlider{100, 60};

class OptionsScreenTest : public kandrel::test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        set_option_music_volume(50);
        set_option_sound_volume(40);
        set_option_acceleration(false);
        set_option_custom_cursor(false);
    }
    void TearDown() override {
        if (sounds_ || music_) {
            zelvo::plinth::reset_sounds();
            app.mSoundManager = saved_sounds_;
            app.mMusicInterface = saved_music_;
        }
        DialogTest::TearDown();
    }
    // The application's audio replaced by recording fakes for the rest of the test.
    void use_fake_audio() {
        sounds_ = std::make_unique<FakeSounds>();
        music_ = std::make_unique<FakeMusic>();
        saved_sounds_ = app.mSoundManager;
        saved_music_ = app.mMusicInterface;
        app.mSoundManager = sounds_.get();
        app.mMusicInterface = music_.get();
        zelvo::plinth::reset_sounds();
    }
    // Drags a slider's thumb from one percent to another (both on whole pixels of travel).
    void slide(Point slider, int from_percent, int to_percent) {
        const int grip = 5;
        const Point from{slider.x + kTravel * from_percent / 100 + grip, slider.y + 5};
        const Point to{slider.x + kTravel * to_percent / 100 + grip, slider.y + 5};
        drag_in(kOptions, from, to);
    }
    bool options_on_top() const { return player->top_screen_name() == "OptionsScreen"; }

    std::unique_ptr<FakeSounds> sounds_;
    std::unique_ptr<FakeMusic> music_;
    Plinth::DSoundManager* saved_sounds_ = nullptr;
    Plinth::MusicInterface* saved_music_ = nullptr;
};

// Without a change OK stays disabled and Enter does nothing; Escape and Cancel close the screen
// and set the volumes to the values they had.
TEST_F(OptionsScreenTest, UnchangedOptionsCannotBeConfirmedAndCloseWithTheVolumesTheyHad) {
    const std::vector<std::pair<const char*, std::function<void()>>> closers = {
        {"Escape", [&] { player->press_key(ScreenControl::kEscapeKey); }},
        {"Cancel", [&] { click_in(kOptions, "/cancel"); }},
    };
    for (const auto& [name, close] : closers) {
        OptionsScreen screen(*session);
        show(screen);
        click_in(kOptions, "/ok");
        player->press_key(ScreenControl::kEnterKey);
        player->advance(0.1);
        EXPECT_TRUE(options_on_top()) << name;
        app.mMusicVolume = 0.9;
        app.mEffectsVolume = 0.9;
        close();
        player->advance(0.1);
        EXPECT_EQ(player->top_screen_name(), "BasicScreen") << name;
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.5) << name;
        EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.4) << name;
    }
}

TEST_F(OptionsScreenTest, ChangedOptionsAreStoredAndAppliedByOkOrEnter) {
    const std::vector<std::pair<const char*, std::function<void()>>> confirmers = {
        {"OK", [&] { click_in(kOptions, "/ok"); }},
        {"Enter", [&] { player->press_key(ScreenControl::kEnterKey); }},
    };
    for (const auto& [name, confirm] : confirmers) {
        set_option_music_volume(50);
        set_option_custom_cursor(false);
        session->user->set_show_how_to(true);
        OptionsScreen screen(*session);
        show(screen);
        slide(kMusicSlider, 50, 75);
        click_in(kOptions, "/custom_cursor");
        // Heard at once, stored only by the confirmation.
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.75) << name;
        EXPECT_EQ(option_music_volume(), 50) << name;
        EXPECT_FALSE(option_custom_cursor()) << name;
        confirm();
        player->advance(0.1);
        EXPECT_EQ(player->top_screen_name(), "BasicScreen") << name;
        EXPECT_EQ(option_music_volume(), 75) << name;
        EXPECT_EQ(option_sound_volume(), 40) << name;
        EXPECT_TRUE(option_custom_cursor()) << name;
        EXPECT_FALSE(option_acceleration()) << name;
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.75) << name;
        EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.4) << name;
        // The hidden how-to option is left as the player had it.
        EXPECT_TRUE(session->user->show_how_to()) << name;
    }
}

TEST_F(OptionsScreenTest, MovingASliderBackDisablesOkAgain) {
    OptionsScreen screen(*session);
    show(screen);
    slide(kMusicSlider, 50, 75);
    slide(kMusicSlider, 75, 50);
    player->press_key(ScreenControl::kEnterKey);
    player->advance(0.1);
    EXPECT_TRUE(options_on_top());
    // A check button toggled twice is no change either, even when Enter follows within the step.
    click_in(kOptions, "/acceleration");
    player->advance(0.1);
    click_in(kOptions, "/acceleration");
    player->press_key(ScreenControl::kEnterKey);
    player->advance(0.1);
    EXPECT_TRUE(options_on_top());
    click_in(kOptions, "/acceleration");
    player->press_key(ScreenControl::kEnterKey);
    player->advance(0.1);
    EXPECT_FALSE(options_on_top());
    EXPECT_TRUE(option_acceleration());
}

TEST_F(OptionsScreenTest, CancelAfterMovingBothSlidersRestoresBothVolumesAndStoresNothing) {
    OptionsScreen screen(*session);
    show(screen);
    slide(kMusicSlider, 50, 75);
    slide(kSoundSlider, 40, 25);
    click_in(kOptions, "/custom_cursor");
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.75);
    EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.25);
    click_in(kOptions, "/cancel");
    player->advance(0.1);
    EXPECT_FALSE(options_on_top());
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.5);
    EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.4);
    EXPECT_EQ(option_music_volume(), 50);
    EXPECT_EQ(option_sound_volume(), 40);
    EXPECT_FALSE(option_custom_cursor());
}

// The engine's own key may have left windowed mode out of step with the stored option.
TEST_F(OptionsScreenTest, TheFullScreenCheckShowsTheCurrentModeWithoutCountingAsAChange) {
    ASSERT_TRUE(app.mWindowed);
    set_option_full_screen(true);
    OptionsScreen screen(*session);
    EXPECT_FALSE(option_full_screen());
    show(screen);
    player->press_key(ScreenControl::kEnterKey);
    player->advance(0.1);
    EXPECT_TRUE(options_on_top());
}

TEST_F(OptionsScreenTest, TheSoundPreviewNeverOverlapsItself) {
    use_fake_audio();
    OptionsScreen screen(*session);
    show(screen);
    slide(kSoundSlider, 40, 25);
    slide(kSoundSlider, 25, 50);
    ASSERT_EQ(sounds_->made.size(), 1u);
    EXPECT_EQ(sounds_->lookups, std::vector<std::string>{"data\\sounds\\slider"});
    sounds_->made.front().sounding = false;
    slide(kSoundSlider, 50, 25);
    EXPECT_EQ(sounds_->made.size(), 2u);
    player->press_key(ScreenControl::kEscapeKey);
    player->advance(0.1);
}

// With the play list stopped the slider plays its music once, without restarting it, and the
// music goes when the screen closes.
TEST_F(OptionsScreenTest, TheMusicPreviewPlaysOnceAndIsUnloadedWhenTheScreenCloses) {
    use_fake_audio();
    std::vector<std::string> expected;
    {
        OptionsScreen screen(*session);
        show(screen);
        slide(kMusicSlider, 50, 75);
        slide(kMusicSlider, 75, 25);
        // Music ids run on through the program, so take the one this screen got.
        ASSERT_FALSE(music_->log.empty());
        ASSERT_EQ(music_->log[0].rfind("open ", 0), 0u) << music_->log[0];
        const std::string id = music_->log[0].substr(5, music_->log[0].find(' ', 5) - 5);
        const std::string opened = "open " + id + " data/sounds/slider.ogg";
        const std::string started = "start " + id + " 0 once";
        EXPECT_EQ(music_->log, (std::vector<std::string>{opened, started}));
        music_->playing[std::stoi(id)] = false;
        slide(kMusicSlider, 25, 50);
        EXPECT_EQ(music_->log, (std::vector<std::string>{opened, started, started}));
        player->press_key(ScreenControl::kEscapeKey);
        player->advance(0.1);
        expected = {opened, started, started, "release " + id};
        EXPECT_EQ(music_->log, expected);
        EXPECT_FALSE(music_->playing[std::stoi(id)]);
    }
    // Unloaded once only.
    EXPECT_EQ(music_->log, expected);
}

}  // namespace
