// The buyers' lesson on the second level of the adventure's first location, driven by the
// player's clicks on the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "game/controls/BouquetsBuyer.h"
#include "game/controls/BouquetsControl.h"
#include "game/tutorial/TutorialBouquetsScreen.h"
#include "tutorial_game.h"

namespace {

using namespace zelvo::kandrel;
using namespace kandrel::test;

constexpr const char* kOrderId = "bouquets_buers_order";
constexpr const char* kCombId = "bouquets_buers_comb";
// Buyers come one by one; all three are in well within this.
constexpr double kBuyersArrive = 60.0;

class TutorialBouquetsTest : public TutorialGame {
protected:
    TutorialBouquetsScreen* lesson() { return dynamic_cast<TutorialBouquetsScreen*>(screens().top_screen()); }
    int mode() { return lesson() ? lesson()->mode() : -1; }
    BouquetsControl& buyers() { return *level().bouquets_control(); }

    // The lesson comes with the level and stays unseen, the game running, until every place has
    // its buyer; then it holds the game and points at the roll.
    void open_lesson() {
        play(1);
        ASSERT_TRUE(player.run_until([&] { return lesson() != nullptr; }, 3.0)) << top();
        ASSERT_NE(level().bouquets_control(), nullptr);
        bool shown_early = false;
        ASSERT_TRUE(player.run_until(
            [&] {
                if (!buyers().all_buyers_present())
                    shown_early = shown_early || lesson()->overlay_alpha() > 0.0f;
                return mode() == 2;
            },
            kBuyersArrive));
        EXPECT_FALSE(shown_early);
        ASSERT_NE(lesson()->balloon(), nullptr);
        EXPECT_EQ(lesson()->overlay_alpha(), 1.0f);
    }
    bool closed() {
        return player.run_until([&] { return top() == "GameScreen"; }, 2.0);
    }
};

TEST_F(TutorialBouquetsTest, StaysUnseenUntilEveryBuyerHasComeThenHoldsTheGame) {
    play(1);
    ASSERT_TRUE(player.run_until([&] { return lesson() != nullptr; }, 3.0)) << top();
    ASSERT_FALSE(buyers().all_buyers_present());
    EXPECT_EQ(mode(), 0);
    EXPECT_FALSE(game_held());
    EXPECT_EQ(lesson()->overlay_alpha(), 0.0f);
}

// A click on the balloon ends the lesson at once: the order's id is recorded, the comb's is not.
TEST_F(TutorialBouquetsTest, AClickOnTheBalloonSkipsTheCombExplanation) {
    open_lesson();
    EXPECT_TRUE(game_held());
    click_control(*lesson()->balloon()->content());
    EXPECT_EQ(mode(), 4);
    ASSERT_TRUE(closed()) << top();
    EXPECT_TRUE(user->has_item(kOrderId));
    EXPECT_FALSE(user->has_item(kCombId));
    EXPECT_FALSE(game_held());
}

// Nobody to record the lesson for: it still ends.
TEST_F(TutorialBouquetsTest, TheLessonEndsWithoutAUser) {
    open_lesson();
    session.no_user = true;
    click_control(*lesson()->balloon()->content());
    EXPECT_EQ(mode(), 4);
    EXPECT_TRUE(closed()) << top();
    EXPECT_FALSE(user->has_item(kOrderId));
}

// A click beside everything changes nothing; a click on a buyer explains its order and records
// both ids at once; the second balloon's click ends the lesson.
TEST_F(TutorialBouquetsTest, AClickOnABuyersOrderExplainsItAndRecordsBothIds) {
    open_lesson();
    player.click_at(10, 590);
    player.advance(0.2);
    EXPECT_EQ(mode(), 2);
    EXPECT_FALSE(user->has_item(kOrderId));

    // The first balloon opens down from below the roll's middle.
    EXPECT_EQ(lesson()->balloon()->position().y, 360);
    const BouquetsControl::Buyer& place = *buyers().places().front();
    click_control(place, {place.size().x / 2, place.size().y / 2});
    ASSERT_EQ(mode(), 3);
    EXPECT_TRUE(user->has_item(kOrderId));
    EXPECT_TRUE(user->has_item(kCombId));
    ASSERT_NE(lesson()->balloon(), nullptr);
    // The second opens down from under the buyer's order, by the roll's top.
    EXPECT_LT(lesson()->balloon()->position().y, 100);
    EXPECT_TRUE(game_held());

    player.click_at(10, 590);
    player.advance(0.2);
    EXPECT_EQ(mode(), 3);
    click_control(*lesson()->balloon()->content());
    EXPECT_EQ(mode(), 4);
    ASSERT_TRUE(closed()) << top();
    EXPECT_FALSE(game_held());
}

// A user who has seen the buyers' lesson plays the level without it.
TEST_F(TutorialBouquetsTest, AUserWhoHasSeenItIsNotShownItAgain) {
    user->add_item(kOrderId);
    play(1);
    ASSERT_TRUE(player.run_until([&] { return buyers().all_buyers_present(); }, kBuyersArrive));
    player.advance(1.0);
    EXPECT_EQ(top(), "GameScreen");
}

}  // namespace
