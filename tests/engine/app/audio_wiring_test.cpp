/*
 * Checks how the application chooses and connects its sound: which sound manager and music player
 * the two flags give, where decoded sounds are cached, and on which side an effect is heard. The
 * tests use the headless audio backend and SoundApp, which turns sound on again after TestApp has
 * turned it off. Flags, sub-folder and working folder are set before InitializeApplication, which
 * acts on them. The cache folder, sub-folder and working folder belong to the whole process, so
 * the fixture puts them back.
 */
#include <cstdlib>
#include <filesystem>

#include "../fonts/font_test_util.h"
#include "app_fixture.h"
#include "engine/audio/BassMusicInterface.h"
#include "engine/audio/DSoundManager.h"
#include "engine/audio/FModMusicInterface.h"
#include "engine/resources/ResourceManager.h"
#include "engine/util/Paths.h"
#include "platform/dsound/audio_device.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "support/test_env.h"

namespace {

using namespace apptest;
using Plinth::DSoundManager;

class AudioWiringTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        previousCacheFolder_ = DSoundManager::AppDataFolder();
        previousFolder_ = platform::CurrentFolder();
    }
    void TearDown() override {
        platform::SetCurrentFolder(previousFolder_);
        DSoundManager::SetAppDataFolder(previousCacheFolder_);
        // A sub-folder left set would carry over into the applications of later tests.
        Plinth::SetAppDataSubfolder("");
        AppTest::TearDown();
    }
    std::string previousCacheFolder_;
    std::string previousFolder_;
};

// Sound on, and the working folder left where the test puts it.
struct SoundApp : TestApp {
    SoundApp() { mSoundOff = false; }
    bool SkipChangeDirectory(const std::string&) override { return true; }
};

// Sound off wins over the FMOD flag: with both set the player is still the silent one. A sound
// manager exists in each case and only its readiness differs.
TEST_F(AudioWiringTest, TheSoundFlagsChooseTheSoundManagerAndTheMusicPlayer) {
    struct Case {
        bool soundOff;
        bool useFMod;
        const char* music;
        bool soundReady;
    } cases[] = {
        {true, false, "silent", false},
        {true, true, "silent", false},
        {false, false, "bass", true},
        {false, true, "fmod", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("sound off ") + (c.soundOff ? "yes" : "no") + ", FMOD " +
                     (c.useFMod ? "yes" : "no"));
        SoundApp app;
        // Replaces the value SoundApp's constructor set, and must come before the start.
        app.mSoundOff = c.soundOff;
        app.mUseFModMusic = c.useFMod;
        app.InitializeApplication();
        ASSERT_NE(app.GetSoundManager(), nullptr);
        EXPECT_EQ(app.GetSoundManager()->IsReady(), c.soundReady);
        Plinth::MusicInterface* music = app.GetMusicInterface();
        ASSERT_NE(music, nullptr);
        // "silent" stands for a player that is neither of the two named classes.
        const std::string kind = dynamic_cast<Plinth::FModMusicInterface*>(music)   ? "fmod"
                                 : dynamic_cast<Plinth::BassMusicInterface*>(music) ? "bass"
                                                                                    : "silent";
        EXPECT_EQ(kind, c.music);
    }
}

TEST_F(AudioWiringTest, DecodedSoundsAreCachedInTheGamesSharedFolder) {
    const std::string dir = kandrel::test::MakeTempDir("game");
    std::filesystem::create_directories(dir + "/sounds");
    std::filesystem::copy_file(kandrel::test::DataDir() + "/audio/tone.ogg", dir + "/sounds/tone.ogg");
    const std::string manifest = fonttest::WriteFile(
        dir, "resources.xml",
        "<ResourceManifest><Resources id=\"Init\"><Sound id=\"TONE\" path=\"sounds/tone\"/></Resources>"
        "</ResourceManifest>");
    // Lets the relative path in the manifest resolve to the copied tone. A cache wrongly kept
    // beside the game would land here too, which the last check rules out.
    platform::SetCurrentFolder(dir);

    // Without a sub-folder the program named no folder of its own: the sound manager's stays.
    {
        SoundApp app;
        app.InitializeApplication();
        EXPECT_EQ(DSoundManager::AppDataFolder(), previousCacheFolder_);
    }

    // Set before the second application starts, since the start passes the folder on to the sound
    // manager.
    Plinth::SetAppDataSubfolder("\\KandrelTest\\");
    SoundApp app;
    app.InitializeApplication();
    EXPECT_EQ(DSoundManager::AppDataFolder(), platform::SharedAppDataFolder() + "\\KandrelTest\\");

    Plinth::ResourceManager* resources = app.GetResourceManager();
    ASSERT_TRUE(resources->LoadManifest(manifest)) << resources->ErrorText();
    ASSERT_TRUE(resources->LoadGroup("Init")) << resources->ErrorText();
    // The cache repeats the sound's own path with a new ending: sounds/tone, read from tone.ogg,
    // becomes cached/sounds/tone.wav.
    EXPECT_TRUE(
        platform::FileExists(platform::SharedAppDataFolder() + "/KandrelTest/cached/sounds/tone.wav"));
    EXPECT_FALSE(platform::FileExists(dir + "/cached/sounds/tone.wav"));
}

TEST_F(AudioWiringTest, EffectsPlayThroughTheApplicationsSoundManager) {
    const std::string dir = kandrel::test::MakeTempDir("fx");
    std::filesystem::copy_file(kandrel::test::DataDir() + "/audio/tone.ogg", dir + "/tone.ogg");
    platform::SetCurrentFolder(dir);
    SoundApp app;
    app.InitializeApplication();
    DSoundManager* sounds = app.GetSoundManager();
    ASSERT_TRUE(sounds->LoadSound(4, "tone"));

    // Mixes a short stretch and says which channels carried sound.
    auto channels = [&] {
        // 512 stereo frames take 1024 interleaved samples, left at even and right at odd
        // positions. The buffer starts at zero, so a non-zero sample means sound.
        std::vector<int32_t> mix(2 * 512);
        sounds->Sound()->MixInto(mix.data(), 512);
        bool left = false, right = false;
        for (size_t i = 0; i < mix.size(); i += 2) {
            left = left || mix[i] != 0;
            right = right || mix[i + 1] != 0;
        }
        return std::string(left ? "L" : "") + (right ? "R" : "");
    };
    app.PlaySoundEffectPanned(4, -10000);  // hard left
    EXPECT_EQ(channels(), "L");
    // Without this the panned sound could still fill the left channel, and the next check would
    // not show that the second effect plays on both sides.
    sounds->HaltAllInstances();
    app.PlaySoundEffect(4);
    EXPECT_EQ(channels(), "LR");

    app.PlaySoundEffect(77);  // an empty slot plays nothing and breaks nothing
    // The volume reaches beyond this application, so the old level is kept and put back.
    const double before = app.SystemVolumeLevel();
    app.ChangeSystemVolume(0.5);
    EXPECT_NEAR(app.SystemVolumeLevel(), 0.5, 0.001);
    app.ChangeSystemVolume(before);
}

}  // namespace
