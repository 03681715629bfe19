/*
 * Checks how the application's settings calls behave with and without a key, against a working or
 * failing store, and while a demo is recorded or replayed. Calls go through the application, and
 * several results are confirmed by reading RegistryStore directly under SOFTWARE plus the
 * application's key. While recording, the outcomes of keyed calls are appended to the demo's
 * stream; while playing, they are taken from that stream, so calls must come in the recorded
 * order. Later tests cover the values that SaveSettings and LoadSettings carry between runs, and
 * what shutdown saves.
 */
#include "app_fixture.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "platform/system/registry.h"

namespace {

using namespace apptest;
using namespace platform;

class SettingsStoreTest : public AppTest {};

TEST_F(SettingsStoreTest, DormantWithTheEmptyKey) {
    TestApp app;
    // Recording is on so that the stream can show that a call refused for want of a key leaves
    // nothing behind to replay.
    app.mDemo->mRecording = true;
    int v = 0;
    EXPECT_FALSE(app.WriteRegistryInt("Value", 3));
    EXPECT_FALSE(app.ReadRegistryInt("Value", v));
    EXPECT_EQ(app.mDemo->mStream.BitLength(), 0);  // nothing recorded
    app.mDemo->mRecording = false;
}

TEST_F(SettingsStoreTest, RecordedResultsReplayWithoutTheStore) {
    Plinth::Buffer stream;
    {
        TestApp app;
        // The trailing separator adds no extra level: "Sub\\Level" still lands in the value Level
        // under SOFTWARE\Maker\Game\Sub.
        app.mRegistryKey = "Maker\\Game\\";
        app.mDemo->mRecording = true;
        EXPECT_TRUE(app.WriteRegistryInt("Sub\\Level", 7));
        int v = 0;
        EXPECT_TRUE(app.ReadRegistryInt("Sub\\Level", v));
        EXPECT_EQ(v, 7);
        EXPECT_FALSE(app.ReadRegistryInt("Missing", v));
        uint32_t stored = 0;
        EXPECT_TRUE(RegistryStore().ReadDword("SOFTWARE\\Maker\\Game\\Sub", "Level", stored));
        EXPECT_EQ(stored, 7u);
        // The bytes are copied out because the stream belongs to an app that is destroyed at the
        // end of this block.
        stream.AssignBytes(app.mDemo->mStream.DataPointer(), app.mDemo->mStream.ByteLength());
        app.mDemo->mRecording = false;
    }
    // With the value gone from the store, a 7 read during playback can only come from the
    // recording.
    ASSERT_TRUE(RegistryStore().Erase("SOFTWARE\\Maker\\Game\\Sub", "Level"));

    TestApp app;
    app.mRegistryKey = "Maker\\Game";
    app.mDemo->mPlaying = true;
    app.mDemo->mStream.AssignBytes(stream.DataPointer(), stream.ByteLength());
    // The three calls repeat the recorded order. Writing 8 where 7 was recorded still answers true
    // and leaves mDesynced false, so the value is not compared, and nothing reaches the store.
    EXPECT_TRUE(app.WriteRegistryInt("Sub\\Level", 8));
    int v = 0;
    EXPECT_TRUE(app.ReadRegistryInt("Sub\\Level", v));
    EXPECT_EQ(v, 7);  // the recorded value, not the store's
    EXPECT_FALSE(app.ReadRegistryInt("Missing", v));
    uint32_t stored = 0;
    EXPECT_FALSE(RegistryStore().ReadDword("SOFTWARE\\Maker\\Game\\Sub", "Level", stored));
    EXPECT_TRUE(app.mDemo->PlaybackEnded());
    EXPECT_FALSE(app.mDemo->mDesynced);

    // Once the demo's close is seen, writes answer true and reads find nothing.
    app.mDemo->mCloseSeen = true;
    EXPECT_TRUE(app.WriteRegistryInt("X", 1));
    EXPECT_FALSE(app.ReadRegistryInt("X", v));
}

TEST_F(SettingsStoreTest, RecordedLengthBeyondTheCallersRoomEndsPlayback) {
    TestApp app;
    app.mRegistryKey = "Maker\\Game";
    app.mDemo->mPlaying = true;
    Plinth::Buffer& s = app.mDemo->mStream;
    // A hand-made record of a successful read: 4 + 1 + 5 header bits ending in 11, a success bit,
    // the type, a length of 64 and that many bytes. The caller has room for 8, so the read must
    // fail before it copies: room stays zero and length stays 8.
    s.WriteBits(0, 4);
    s.WriteBits(0, 1);
    s.WriteBits(11, 5);
    s.WriteBits(1, 1);
    s.WriteInt32(REG_BINARY);
    s.WriteInt32(64);
    for (int i = 0; i < 64; ++i) s.WriteUInt8(0xAA);
    uint8_t room[8] = {};
    uint32_t type = 0;
    int length = 8;
    EXPECT_FALSE(app.ReadRegistryValue("Blob", type, room, length));
    EXPECT_TRUE(app.mDemo->mDesynced);
    for (uint8_t b : room) EXPECT_EQ(b, 0);
    EXPECT_EQ(length, 8);
}

TEST_F(SettingsStoreTest, AFailedWriteAnswersFalse) {
    // A folder where the store's file belongs makes every write fail.
    const std::string path = RegistryStore::DefaultPath();
    const std::string aside = path + ".aside";
    const bool had = FileExists(path);
    if (had) {
        ASSERT_TRUE(RenameFile(path, aside));
    }
    // These two folders may exist already, so their results are ignored; only the one at the
    // store's own path must be new.
    CreateDirectory(UserAppDataFolder());
    CreateDirectory(UserAppDataFolder() + "/kandrel");
    ASSERT_TRUE(CreateDirectory(path));
    TestApp app;
    app.mRegistryKey = "Maker\\Game";
    app.mDemo->mRecording = true;
    EXPECT_FALSE(app.WriteRegistryInt("Value", 1));
    // The header is 4 + 1 + 5 bits, lowest first. The first five are 0 and the last five hold 12,
    // so ten bits read together give 12 << 5 = 384.
    EXPECT_EQ(app.mDemo->mStream.ReadBits(10, false), 12u << 5);
    EXPECT_EQ(app.mDemo->mStream.ReadBits(1, false), 0u);  // the failure is what replays
    app.mDemo->mRecording = false;
    // The folder has to go before the set-aside file can take its name back.
    ASSERT_TRUE(RemoveDirectory(path));
    if (had) {
        ASSERT_TRUE(RenameFile(aside, path));
    }
}

TEST_F(SettingsStoreTest, SaveAndLoadTheEngineValues) {
    {
        TestApp app;
        app.mRegistryKey = "Maker\\Values";
        app.mMusicVolume = 0.5;
        // Volumes are stored as whole percents, cut and not rounded: 0.257 becomes 25 and loads as
        // 0.25.
        app.mEffectsVolume = 0.257;
        app.mMuteCount = 2;
        app.mAutoMuteCount = 1;
        app.mWindowed = false;
        app.mPreferredX = 40;
        app.mPreferredY = -3;
        app.mWaitForVSync = true;
        app.SaveSettings();
    }
    TestApp app;
    // The key arrives as a property here, and must be set before LoadSettings looks for the
    // values.
    app.SetStringProperty("RegistryKey", "Maker\\Values");
    app.LoadSettings();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.5);
    EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.25);
    EXPECT_EQ(app.mMuteCount, 1);
    EXPECT_FALSE(app.mWindowed);
    EXPECT_EQ(app.mPreferredX, 40);
    EXPECT_EQ(app.mPreferredY, -3);
    EXPECT_TRUE(app.mWaitForVSync);
    EXPECT_TRUE(app.mLastRunEndedCleanly);
    uint32_t inProgress = 0;
    EXPECT_TRUE(RegistryStore().ReadDword("SOFTWARE\\Maker\\Values", "InProgress", inProgress));
    EXPECT_EQ(inProgress, 1u);
    app.mRegistryKey.clear();  // no save at exit
}

// Only the player's own muting is stored: a mute the program made itself (a lost focus, a fast
// forward) does not survive the run.
TEST_F(SettingsStoreTest, AnAutomaticMuteIsNotStored) {
    struct Case {
        int mutes, automatic;
        uint32_t stored;
    } cases[] = {{1, 1, 0}, {2, 1, 1}, {1, 0, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        TestApp app;
        app.mRegistryKey = "Maker\\Muting";
        app.mMuteCount = c.mutes;
        app.mAutoMuteCount = c.automatic;
        app.SaveSettings();
        // No case expects 99, so a read that left the variable untouched would show.
        uint32_t muted = 99;
        EXPECT_TRUE(RegistryStore().ReadDword("SOFTWARE\\Maker\\Muting", "Muted", muted));
        EXPECT_EQ(muted, c.stored) << c.mutes << " " << c.automatic;
        app.mRegistryKey.clear();
    }
}

// A demo plays at its own volumes; shutting down puts the player's back. The settings are saved at
// shutdown once they were loaded (a replay answers the writes from the recording).
TEST_F(SettingsStoreTest, ShutdownRestoresThePlayersVolumesAndSavesLoadedSettings) {
    {
        TestApp app;
        app.mDemo->mPlaying = true;
        app.mSavedMusicVolume = 0.7;
        app.mSavedEffectsVolume = 0.4;
        app.mMusicVolume = 0.2;
        app.mEffectsVolume = 0.1;
        app.RequestShutdown();
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.7);
        EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.4);
        app.mDemo->mPlaying = false;
    }
    // Each pass has its own key, so one cannot find what the other stored. With settings loaded,
    // 0.2 is stored as 20; otherwise the read fails and music keeps its 0.
    for (bool loaded : {false, true}) {
        const std::string key = loaded ? "Maker\\Loaded" : "Maker\\NotLoaded";
        TestApp app;
        app.mRegistryKey = key;
        app.mSettingsLoaded = loaded;
        app.mMusicVolume = 0.2;
        app.RequestShutdown();
        uint32_t music = 0;
        EXPECT_EQ(RegistryStore().ReadDword("SOFTWARE\\" + key, "MusicVolume", music), loaded);
        EXPECT_EQ(music, loaded ? 20u : 0u);
        app.mRegistryKey.clear();
    }
}

}  // namespace
