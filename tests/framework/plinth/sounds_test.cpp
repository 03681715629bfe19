/*
 * Checks sound effects, music and play lists against fake audio managers that record what they are
 * asked to do. Calls pass through the app's manager pointers into the fakes, and the tests read
 * the result back from their records. A test ends a sound or track by changing the fake's state,
 * then makes the next call to see how the code reacts. Play lists advance only through update, so
 * each call stands for one frame.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/PlinthAppBase.h"
#include "framework/framework_env.h"
#include "framework/plinth/PlayList.h"
#include "framework/plinth/Sounds.h"
#include "platform/system/crand.h"
#include "support/fake_audio.h"
#include "support/restored.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::plinth;
using kandrel::test::FakeMusic;
using kandrel::test::FakeSounds;

class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.mSoundManager = &sounds;
        app.mMusicInterface = &music;
        reset_sounds();
    }
    // Sounds are reset while the fakes are still installed, and only then are the pointers
    // cleared. The fakes are declared after app and so destroyed before it; app must not keep
    // pointers to them.
    void TearDown() override {
        reset_sounds();
        app.mSoundManager = nullptr;
        app.mMusicInterface = nullptr;
    }
    Plinth::PlinthAppBase app;
    FakeSounds sounds;
    FakeMusic music;
};

TEST_F(SoundsTest, PlaysByKeyWithoutExtensionAndNumbersInstances) {
    const int first = play_sound("sounds/board/rotate.ogg");
    const int second = play_sound("data\\sounds\\gold.wav", true);
    const int third = play_sound("click");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, second + 1);
    // The lookup key loses its extension and has its forward slashes turned into backslashes:
    // "sounds/board/rotate.ogg" is asked for as sounds\board\rotate.
    EXPECT_EQ(sounds.lookups,
              (std::vector<std::string>{"sounds\\board\\rotate", "data\\sounds\\gold", "click"}));
    ASSERT_EQ(sounds.made.size(), 3u);
    EXPECT_TRUE(sounds.made[1].started);
    EXPECT_TRUE(sounds.made[1].looping);
    EXPECT_FALSE(sounds.made[0].auto_discard);
    EXPECT_TRUE(is_sound_playing(first));
    // 0 is what play_sound returns on failure, so it must never count as a playing instance.
    EXPECT_FALSE(is_sound_playing(0));

    // A finished instance is let go by the next call.
    sounds.made[0].sounding = false;
    EXPECT_FALSE(is_sound_playing(first));
    play_sound("click");
    EXPECT_TRUE(sounds.made[0].discarded);
    EXPECT_FALSE(sounds.made[1].discarded);
}

TEST_F(SoundsTest, AMissingSoundIsRememberedLoggedOnceAndWritesNothing) {
    const std::string dir = kandrel::test::MakeTempDir("snd");
    const kandrel::test::WorkingFolderRestored working_folder;
    // The empty folder becomes the working folder, so a file written by relative path would show
    // up in the check below.
    std::filesystem::current_path(dir);
    EXPECT_EQ(play_sound("sounds/missing.ogg"), 0);
    EXPECT_EQ(play_sound("sounds/missing.ogg"), 0);
    // Only the extension differs, so this is the same key and the remembered miss answers it
    // without another lookup.
    EXPECT_EQ(play_sound("sounds/missing.wav"), 0);
    // Asked once; nothing written that could later hide a real file.
    EXPECT_EQ(sounds.lookups, std::vector<std::string>{"sounds\\missing"});
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    const std::string log = kandrel::test::FrameworkLogText();
    const size_t at = log.find("Cannot load sound sounds\\missing");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.find("Cannot load sound sounds\\missing", at + 1), std::string::npos);
    // A miss blocks its own key only; other sounds still play.
    EXPECT_GT(play_sound("sounds/present.ogg"), 0);
}

TEST_F(SoundsTest, MusicIdsRunOnWhetherTheLoadWorkedOrNot) {
    // Starts as true so that the failed load is seen to write false.
    bool loaded = true;
    const int a = load_music("music/bad.ogg", &loaded);
    EXPECT_FALSE(loaded);
    const int b = load_music("music/good.ogg", &loaded);
    EXPECT_TRUE(loaded);
    // The failed load used up an id too, so the next one is a + 1.
    EXPECT_EQ(b, a + 1);
    play_music(b, 0, true);
    EXPECT_TRUE(is_music_playing(b));
    stop_music(b);
    EXPECT_FALSE(is_music_playing(b));
    app.mMusicInterface = nullptr;
    EXPECT_EQ(load_music("music/good.ogg"), -1);
}

// Writes a list file and loads it.
std::vector<std::string> LoadList(PlayList& list, const std::string& text) {
    const std::string path = kandrel::test::MakeTempDir("pl") + "/play_list.txt";
    kandrel::test::WriteFileBytes(path, text);
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. Loading replaces
    // the tracks of an earlier load.
    EXPECT_TRUE(list.load(path));
    return list.tracks();
}

TEST_F(SoundsTest, PlayListLinesDropLineEndsAndBlankLines) {
    PlayList list;
    EXPECT_EQ(LoadList(list, "a.ogg\r\n\r\nb.ogg\n  \nc.ogg"),
              (std::vector<std::string>{"a.ogg", "b.ogg", "c.ogg"}));
    // A line of 1024 characters ends the reading: the tracks before it stay, z.ogg after it is not
    // reached, and load still reports success. The next check shows that 1023 characters are
    // accepted.
    EXPECT_EQ(LoadList(list, "x.ogg\r\n" + std::string(1024, 'y') + "\r\nz.ogg\r\n"),
              std::vector<std::string>{"x.ogg"});
    EXPECT_EQ(LoadList(list, std::string(1023, 'y') + "\n").size(), 1u);
    EXPECT_FALSE(list.load(kandrel::test::MakeTempDir("pl") + "/none.txt"));
}

TEST_F(SoundsTest, PlayListPlaysInOrderAndWaitsWhilePaused) {
    PlayList list;
    LoadList(list, "a\nb\nc\n");
    list.play();
    std::vector<int> order{list.current_index()};
    for (int i = 0; i < 4; ++i) {
        music.playing.clear();  // the track ends
        list.update();
        order.push_back(list.current_index());
    }
    // play starts at 0, and four ended tracks lead through 1 and 2, back to 0 and on to 1.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
    // Music ids are process-wide: the list's first track took the next one.
    const std::string id = music.log[0].substr(5, music.log[0].find(' ', 5) - 5);
    // The id is the text between "open " and the next space. The entries that follow show that a
    // finished track is released before the next is opened, under the following id.
    EXPECT_EQ(music.log[0], "open " + id + " a");
    EXPECT_EQ(music.log[1], "start " + id + " 0 once");
    EXPECT_EQ(music.log[2], "release " + id);
    EXPECT_EQ(music.log[3], "open " + std::to_string(std::stoi(id) + 1) + " b");

    list.set_paused(true);
    music.playing.clear();
    list.update();
    // The track has ended, but a paused list does not move on; the first update after resuming
    // does.
    EXPECT_EQ(list.current_index(), 1);
    list.set_paused(false);
    list.update();
    EXPECT_EQ(list.current_index(), 2);
}

TEST_F(SoundsTest, PlayListAtRandomDrawsFromTheGenerator) {
    PlayList list;
    LoadList(list, "a\nb\nc\nd\ne\n");
    list.set_order(PlayList::kRandom);
    platform::CSrand(5);
    std::vector<int> expected;
    // Works out the expected order from the same seed: one draw per track, modulo the five tracks,
    // with repeats allowed. Any extra draw inside the list would shift the sequence.
    for (int i = 0; i < 6; ++i) expected.push_back(platform::CRand() % 5);
    // Seeded again so that play, which draws for the first track too, starts from the same point.
    platform::CSrand(5);
    list.play();
    std::vector<int> got{list.current_index()};
    for (int i = 0; i < 5; ++i) {
        music.playing.clear();
        list.update();
        got.push_back(list.current_index());
    }
    EXPECT_EQ(got, expected);
}

TEST_F(SoundsTest, APlayListOfFailingTracksBacksOff) {
    PlayList list;
    LoadList(list, "bad1\nbad2\n");
    list.play();
    for (int i = 0; i < 3 * PlayList::kRetryFrames; ++i) list.update();
    int opens = 0;
    // The comparison adds 1 for each log line that begins with "open".
    for (const std::string& line : music.log) opens += line.rfind("open", 0) == 0;
    // One open at the start and one after each wait, instead of one every frame.
    EXPECT_EQ(opens, 3);
    EXPECT_EQ(list.current_index(), 0);

    PlayList empty;
    empty.play();
    empty.update();
    // An empty list has no current track, and playing or updating it leaves the index at -1.
    EXPECT_EQ(empty.current_index(), -1);
}

}  // namespace
