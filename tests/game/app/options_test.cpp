/*
 * Checks the game options against the shared store that config() returns: their defaults, their
 * setters, and how they react to changed or damaged text. The store outlives a single test, so the
 * tests begin by loading their own file and then call store_defaults() before reading an option.
 * Values go in through setters, set_bool or a hand-written file, and come back out through the
 * option getters.
 */
#include <gtest/gtest.h>

#include <string>

#include "app_env.h"
#include "framework/plinth/ConfigStore.h"
#include "game/app/Options.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using zelvo::plinth::config;

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the path is prepared here; a test that needs the file to exist writes or saves it
        // itself.
        const std::string dir = kandrel::test::MakeTempDir("options");
        file = dir + "/game.cfg.xml";
    }
    std::string file;
};

TEST_F(OptionsTest, DefaultsAreTheConfigurationFormat) {
    ASSERT_FALSE(config().load(file));  // no file: an empty store
    config().store_defaults();
    const std::pair<const char*, const char*> keys[] = {
        {"options/@music_volume", "50"},     {"options/@sound_volume", "100"},
        {"options/@full_screen", "true"},    {"options/@acceleration", "true"},
        {"options/@custom_cursor", "false"}, {"debug/@show_load_progress", "true"},
        {"debug/@cheats_enable", "false"},   {"debug/@survival_always_enabled", "false"},
    };
    for (const auto& [key, text] : keys) {
        // The comparison below runs only on a matching name, so without this check a missing key
        // would pass unnoticed.
        ASSERT_TRUE(config().has(key)) << key;
        const auto [element, name] = zelvo::plinth::split_config_key(key);
        const auto& list = config().elements().at(element);
        for (const auto& [n, value] : list) {
            if (n == name) {
                EXPECT_EQ(value.text(), text) << key;
            }
        }
    }
    EXPECT_EQ(option_music_volume(), 50);
    EXPECT_EQ(option_sound_volume(), 100);
    EXPECT_TRUE(option_full_screen());
    EXPECT_TRUE(option_acceleration());
    EXPECT_FALSE(option_custom_cursor());
    EXPECT_TRUE(show_load_progress());
    EXPECT_FALSE(cheats_enabled());
    EXPECT_FALSE(survival_always_enabled());
}

TEST_F(OptionsTest, SettersWriteTheStoreAndSurviveASave) {
    config().load(file);
    config().store_defaults();
    // Every value set here differs from its default, for example 30 against 50, so a setting lost
    // on the way to disk cannot pass as a default.
    set_option_music_volume(30);
    set_option_sound_volume(0);
    set_option_full_screen(false);
    set_option_acceleration(false);
    set_option_custom_cursor(true);
    ASSERT_TRUE(config().save(file));
    config().load(file);
    EXPECT_EQ(option_music_volume(), 30);
    EXPECT_EQ(option_sound_volume(), 0);
    EXPECT_FALSE(option_full_screen());
    EXPECT_FALSE(option_acceleration());
    EXPECT_TRUE(option_custom_cursor());
}

TEST_F(OptionsTest, LoadProgressIsReadOnceAtStartUp) {
    kandrel::test::WriteFileBytes(file,
                                  "<root><debug show_load_progress=\"false\" cheats_enable=\"1\"/></root>");
    config().load(file);
    // Defaults fill in missing keys and leave loaded ones alone: show_load_progress stays false
    // although its default is true.
    config().store_defaults();
    EXPECT_FALSE(show_load_progress());
    EXPECT_TRUE(cheats_enabled());
    config().set_bool("debug/@show_load_progress", true);
    config().set_bool("debug/@cheats_enable", false);
    // The store now says true, yet the earlier value holds, while cheats_enabled() follows the
    // change.
    EXPECT_FALSE(show_load_progress());
    EXPECT_FALSE(cheats_enabled());
}

TEST_F(OptionsTest, ADamagedValueReadsAsItsDefaultWithOneLogLine) {
    kandrel::test::WriteFileBytes(file,
                                  "<root><options music_volume=\"loud\" full_screen=\"maybe\"/></root>");
    config().load(file);
    config().store_defaults();
    // Remembering the log's length lets the checks look at just the text added by the reads below.
    const size_t before = kandrel::test::GameLogText().size();
    EXPECT_EQ(option_music_volume(), 50);
    EXPECT_TRUE(option_full_screen());
    // A second read of the same damaged value, to show that it is not logged again.
    EXPECT_EQ(option_music_volume(), 50);
    const std::string added = kandrel::test::GameLogText().substr(before);
    EXPECT_NE(added.find("options/@music_volume=\"loud\""), std::string::npos) << added;
    EXPECT_NE(added.find("options/@full_screen=\"maybe\""), std::string::npos) << added;
    // Searches from one character past the first mention; finding nothing means the name was
    // logged once.
    EXPECT_EQ(added.find("music_volume", added.find("music_volume") + 1), std::string::npos) << added;
}

}  // namespace
