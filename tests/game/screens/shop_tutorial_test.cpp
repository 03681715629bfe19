// The map's shop lesson, played as a player meets it: the first time the shop button shows in
// the adventure, once per player (survival's map has its own test).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Tooltip.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/tutorial/TutorialIds.h"
#include "game/tutorial/TutorialSimpleScreen.h"
#include "message_pack.h"

namespace {

using namespace zelvo::kandrel;
using zelvo::plinth::Point;

// The pack's opening location on the map.
constexpr Point kHome{300, 200};

class ShopTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<GameSession>(dialogs.app());
        static int players = 0;
        user = session->users().create_user("shopper_" + std::to_string(++players));
        session->set_user(user);
    }
    void TearDown() override { session.reset(); }

    zelvo::screens::Screen* top() const { return dialogs.app().screen_system()->top_screen(); }
    TutorialSimpleScreen* lesson() const { return dynamic_cast<TutorialSimpleScreen*>(top()); }
    void press(int key) {
        dialogs.player().press_key(key);
        dialogs.settle();
    }
    void click(Point at) {
        dialogs.player().click_at(at.x, at.y);
        dialogs.settle();
    }
    GlobalMapScreen& new_adventure() {
        session->play_adventure();
        dialogs.settle();
        press(zelvo::plinth::ScreenControl::kEnterKey);
        auto* map = dynamic_cast<GlobalMapScreen*>(top());
        EXPECT_NE(map, nullptr) << dialogs.top();
        return *map;
    }
    // The map looks at its shop button again when a location's dialogue is closed over it.
    void uncover_map() {
        click({kHome.x + 2, kHome.y + 2});
        press(zelvo::plinth::ScreenControl::kEscapeKey);
    }
    // The lesson's balloon, up once its veil has faded in.
    zelvo::plinth::Tooltip* balloon() {
        dialogs.player().advance(0.6);
        for (Plinth::Widget* w : dialogs.app().mWidgetManager->mChildren)
            if (auto* tip = dynamic_cast<zelvo::plinth::Tooltip*>(zelvo::plinth::Control::of_widget(w)))
                return tip;
        return nullptr;
    }

    mutable kandrel::test::DialogScreens dialogs;
    std::unique_ptr<GameSession> session;
    std::shared_ptr<User> user;
};

TEST_F(ShopTutorialTest, TheFirstShownShopButtonIsExplainedOnceAndItsNewsCleared) {
    GlobalMapScreen& map = new_adventure();
    // No shop button yet: no lesson.
    EXPECT_EQ(top(), &map);
    session->game().catalog().enable_all();
    uncover_map();
    ASSERT_NE(lesson(), nullptr) << dialogs.top();
    EXPECT_TRUE(map.shop_button().is_visible());
    EXPECT_EQ(lesson()->id(), tutorial_id::kShopButton);
    EXPECT_EQ(lesson()->text(), "buy here");
    EXPECT_EQ(lesson()->anchor(), (Point{700, 430}));
    EXPECT_FALSE(lesson()->flip_h());
    EXPECT_FALSE(lesson()->flip_v());
    // The veil is clear over the button's place, dark elsewhere.
    Plinth::MemoryImage& veil = *lesson()->overlay();
    EXPECT_EQ(veil.GetPixels()[380 * 800 + 650] >> 24, 0u);
    EXPECT_EQ(veil.GetPixels()[379 * 800 + 650] >> 24, 125u);
    EXPECT_FALSE(session->game().shop_news());

    zelvo::plinth::Tooltip* tip = balloon();
    ASSERT_NE(tip, nullptr);
    const Point at = tip->content()->absolute_position();
    click({at.x + 1, at.y + 1});
    dialogs.player().advance(0.6);
    dialogs.settle();
    EXPECT_EQ(top(), &map);
    EXPECT_TRUE(user->has_item(tutorial_id::kShopButton));

    // Seen: the map opens plainly from now on.
    uncover_map();
    EXPECT_EQ(top(), &map);
}

TEST_F(ShopTutorialTest, APlayerWhoHasSeenTheLessonGetsNone) {
    user->add_item(tutorial_id::kShopButton);
    GlobalMapScreen& map = new_adventure();
    session->game().catalog().enable_all();
    uncover_map();
    EXPECT_EQ(top(), &map);
    EXPECT_TRUE(map.shop_button().is_visible());
}

}  // namespace
