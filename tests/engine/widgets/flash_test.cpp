/*
 * Checks how a Flash widget starts, pauses, finishes and forwards pointer input, both without a
 * player and with a fake one put into mPlayer. The fake writes its calls to the tree's log, where
 * cursor changes land too, so a test can compare the order of both. Time moves on through
 * UpdateTick(): the widget notices lost focus or an ended movie there, not at the moment it
 * happens.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Graphics.h"
#include "engine/widgets/FlashWidget.h"
#include "platform/flash/flash_player.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

// Stands in for a real player. Tests clear playing by hand to act out a movie that ends by itself,
// since that differs from a StopPlay() call, which is logged.
struct FakePlayer : platform::FlashPlayer {
    Log* log;
    bool playing = false;
    explicit FakePlayer(Log* l) : log(l) {}
    bool LoadMovie(const std::string&) override { return true; }
    bool Play() override {
        log->push_back("Play");
        playing = true;
        return true;
    }
    void StopPlay() override {
        log->push_back("StopPlay");
        playing = false;
    }
    bool IsPlaying() override { return playing; }
    void SendPointerMessage(uint32_t m, uint32_t k, int x, int y) override {
        log->push_back("msg " + std::to_string(m) + " " + std::to_string(k) + " " + std::to_string(x) + "," +
                       std::to_string(y));
    }
    void SetBounds(int, int, int, int) override {}
};

struct Finished : FlashListener {
    int count = 0;
    void OnFlashFinished(int) override { ++count; }
};

}  // namespace

TEST(Flash, NoPlayerOnThisPlatform) {
    EXPECT_EQ(platform::CreateFlashPlayer(), nullptr);
    Tree t;
    Finished listener;
    FlashWidget w(0, &listener);
    w.SetBounds(10, 10, 50, 40);
    t.manager.AttachChild(&w);
    EXPECT_FALSE(w.StartMovie("logo.swf"));
    w.Pause();
    w.Unpause();
    // One more Unpause() than Pause(): the count must stop at 0, because a negative count would
    // swallow a later pause.
    w.Unpause();
    EXPECT_EQ(w.mPauseCount, 0);
    t.manager.HandlePointerMove(20, 20);
    t.manager.HandlePointerDown(20, 20, 1);
    t.manager.HandlePointerMove(30, 30);
    t.manager.HandlePointerUp(30, 30, 1);
    t.manager.HandlePointerMove(300, 300);
    t.manager.UpdateTick();
    EXPECT_EQ(listener.count, 0);
    w.mBackgroundColor = Color(1, 2, 3, 255);
    RecordingImage img(50, 40);
    Graphics g(&img);
    w.Paint(g);
    EXPECT_EQ(img.log, (std::vector<std::string>{"FillRect (0,0,50,40) #1.2.3.255 0"}));
}

TEST(Flash, InactivityPausesAtTheFirstUpdateAndResumes) {
    Tree t;
    t.host.focused = false;
    FlashWidget w(0, nullptr);
    auto* player = new FakePlayer(&t.log);
    // The widget takes ownership; the raw pointer is kept for looking into the fake while the
    // widget lives.
    w.mPlayer.reset(player);
    t.manager.AttachChild(&w);
    EXPECT_FALSE(w.mPausedForInactivity);
    EXPECT_TRUE(w.StartMovie("m.swf"));
    t.manager.UpdateTick();
    // The second update without focus must not pause again: the count stays at 1, so the single
    // resume after focus returns is enough.
    t.manager.UpdateTick();
    EXPECT_EQ(w.mPauseCount, 1);
    EXPECT_EQ(w.mPlayState, FlashWidget::STOPPED);
    t.host.focused = true;
    t.manager.UpdateTick();
    EXPECT_EQ(w.mPauseCount, 0);
    EXPECT_EQ(w.mPlayState, FlashWidget::PLAYING);
    EXPECT_EQ(t.Take(), (Log{"Play", "StopPlay", "Play"}));
    t.manager.DetachChild(&w);
}

TEST(Flash, PausesNestAndStartWhilePausedIsNotFinished) {
    Tree t;
    Finished listener;
    FlashWidget w(0, &listener);
    auto* player = new FakePlayer(&t.log);
    w.mPlayer.reset(player);
    t.manager.AttachChild(&w);
    w.Pause();
    w.Pause();
    EXPECT_TRUE(w.StartMovie("m.swf"));
    // The movie was started under two pauses, so the player isn't playing. The widget must not
    // take that for the end of the movie.
    t.manager.UpdateTick();
    EXPECT_NE(w.mPlayState, FlashWidget::FINISHED);
    EXPECT_EQ(listener.count, 0);
    w.Unpause();
    EXPECT_FALSE(player->playing);
    w.Unpause();
    EXPECT_TRUE(player->playing);
    // Ends by itself: reported once, then stays finished.
    player->playing = false;
    t.manager.UpdateTick();
    t.manager.UpdateTick();
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(w.mPlayState, FlashWidget::FINISHED);
    // Empties the log, so the check below sees just what Pause() and Unpause() do to a finished
    // movie: no StopPlay and no restart.
    t.Take();
    w.Pause();
    w.Unpause();
    EXPECT_TRUE(t.Take().empty());
    t.manager.DetachChild(&w);
}

TEST(Flash, PointerReachesThePlayerInScreenCoordinates) {
    Tree t;
    FlashWidget w(0, nullptr);
    w.mPlayer.reset(new FakePlayer(&t.log));
    w.SetBounds(10, 20, 50, 50);
    t.manager.AttachChild(&w);
    t.Take();
    t.manager.HandlePointerMove(15, 25);
    t.manager.HandlePointerDown(15, 25, 1);
    t.manager.HandlePointerMove(16, 26);
    t.manager.HandlePointerUp(16, 26, 1);
    t.manager.HandlePointerDown(16, 26, -1);  // right button: not forwarded
    t.manager.HandlePointerUp(16, 26, -1);
    t.manager.HandlePointerMove(300, 300);
    // The entries hold message, button state and position: 512 for a move, 513 for a press, 514
    // for a release. Leaving is passed on as a move to 9,19, one pixel outside the corner at
    // 10,20, in place of the real 300,300.
    EXPECT_EQ(t.Take(), (Log{"msg 512 0 15,25", "msg 513 1 15,25", "msg 512 1 16,26", "msg 514 0 16,26",
                             "msg 512 0 9,19", "cursor 0"}));
    t.manager.DetachChild(&w);
}
