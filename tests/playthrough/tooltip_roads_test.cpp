// Tooltips as a player meets them on the generated pack: a tooltip goes with the screen that
// showed it, without waiting for the pointer to move.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/levels/LevelKinds.h"
#include "game/main/entry_fixture.h"
#include "game/session/Game.h"
#include "game/session/GameFile.h"
#include "game/support/seen_tutorials.h"
#include "game_player.h"
#include "game_steps.h"

namespace kandrel::test {
namespace {

using zelvo::plinth::Point;
using zelvo::plinth::ScreenControl;

const std::string kTooltipPlayer = "Tess";
constexpr int kTipWindowWidth = 800, kTipWindowHeight = 600;
// Long enough for a tooltip to come up under a still pointer.
constexpr double kTipHoverSeconds = 1.5;
// Into the add arrow from its skin point.
constexpr int kIntoArrow = 6;

class TooltipRoads : public testing::Test {
protected:
    TooltipRoads() : folder_(CopyOfProgramFolder()) {}

    // A first run: a new player's adventure from its story to the map, and the exit. The saved
    // game then has its shop open and the player has seen every lesson.
    void AdventureWithTheShop() {
        {
            GamePlayer game(folder_);
            home_ = GamePlayer::home();
            ASSERT_NO_FATAL_FAILURE(StartUp(game, "NewUserScreen"));
            game.type_text(kTooltipPlayer);
            game.click_dialog_left(kNewUser, "ok");
            ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top();
            game.settle();
            game.click_menu("play");
            ASSERT_NO_FATAL_FAILURE(NextStage(game, "ok"));
            ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
            game.settle();
            ASSERT_NO_FATAL_FAILURE(LeaveForMainMenu(game));
            ASSERT_NO_FATAL_FAILURE(ExitFromMenu(game));
        }
        zelvo::kandrel::UserList users;
        const std::shared_ptr<zelvo::kandrel::User> user = users.load_user(kTooltipPlayer);
        ASSERT_NE(user, nullptr);
        SeeEveryTutorial(*user);
        ASSERT_TRUE(users.save_user(*user));
        zelvo::kandrel::GameFile file(user->folder(), nullptr, zelvo::kandrel::level_kinds());
        ASSERT_TRUE(file.load("adventure"));
        file.game()->catalog().enable("cut");
        ASSERT_TRUE(file.save());
    }

    // The saved adventure continued from the main menu of a second run: the map.
    static void ContinueToTheMap(GamePlayer& game) {
        ASSERT_NO_FATAL_FAILURE(StartUp(game, "MainMenuScreen"));
        game.click_menu("play");
        ASSERT_TRUE(game.wait_for("NewOrContinueGameScreen")) << game.top();
        game.settle();
        game.click_dialog(kNewOrContinue, "continue_game");
        ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
        game.settle();
    }

    // The pointer rests over the point until a tooltip shows.
    static void Hover(GamePlayer& game, Point at) {
        game.player().move_to(at.x, at.y);
        game.advance(kTipHoverSeconds);
        const std::shared_ptr<zelvo::plinth::Control> tooltip = game.app().screen_system()->tooltip();
        ASSERT_NE(tooltip, nullptr);
        ASSERT_EQ(game.app().mWidgetManager->mPopupWidget, &tooltip->widget());
    }

    static bool TooltipShown(GamePlayer& game) {
        return game.app().screen_system()->tooltip() != nullptr ||
               game.app().mWidgetManager->mPopupWidget != nullptr;
    }

    std::string folder_;
    std::string home_;
};

// The shop's add arrow shows its bonus's tooltip; Escape closes the shop and the tooltip with it,
// so that neither the map nor the game menu over it shows it.
TEST_F(TooltipRoads, TheShopsTooltipGoesWithTheShop) {
    ASSERT_NO_FATAL_FAILURE(AdventureWithTheShop());
    GamePlayer game(folder_, home_);
    ASSERT_NO_FATAL_FAILURE(ContinueToTheMap(game));
    ASSERT_NO_FATAL_FAILURE(OpenShop(game));
    zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
    const Point dialog = skin.dimensions(kShop);
    const Point row = skin.position(kShop + "/cut");
    const Point arrow = skin.position(kShop + "/cut/buy");
    ASSERT_NO_FATAL_FAILURE(Hover(game, {(kTipWindowWidth - dialog.x) / 2 + row.x + arrow.x + kIntoArrow,
                                         (kTipWindowHeight - dialog.y) / 2 + row.y + arrow.y + kIntoArrow}));

    game.press_key(ScreenControl::kEscapeKey);
    ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
    game.settle();
    EXPECT_FALSE(TooltipShown(game));
    game.press_key(ScreenControl::kEscapeKey);
    ASSERT_TRUE(game.wait_for("GameMenuScreen")) << game.top();
    game.settle();
    EXPECT_FALSE(TooltipShown(game));
}

}  // namespace
}  // namespace kandrel::test
