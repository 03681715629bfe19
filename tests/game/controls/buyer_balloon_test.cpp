// A buyer's balloon on the headless game application: it stands above the screen of the buyer
// who speaks and below every screen pushed over that one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Tooltip.h"
#include "game/app/App.h"
#include "game/app/app_env.h"
#include "game/controls/BuyerBalloon.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace {

using zelvo::kandrel::BuyerBalloon;
using zelvo::plinth::Point;

constexpr int kBalloonSide = 10;
// The buyer's place, far from the question in the window's middle.
constexpr Point kPlace{600, 100};
constexpr int kPlaceWidth = 40;

std::string MakePack() {
    const std::string dir = kandrel::test::MakeTempDir("balloons");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data");
    fonttest::WritePng(dir + "/data", "frame.png", 6, 6, std::vector<uint32_t>(36, 0xFF101010u));
    fonttest::WritePng(dir + "/data", "dialog.png", 100, 50, std::vector<uint32_t>(5000, 0xFF2040A0u));
    kandrel::test::WriteFileBytes(dir + "/xml/resources.xml",
                                  "<ResourceManifest><Resources id=\"Common\">"
                                  "<Image id=\"root/tooltips/buyer_baloon\" path=\"data/frame.png\"/>"
                                  "<Image id=\"root/question/background\" path=\"data/dialog.png\"/>"
                                  "</Resources></ResourceManifest>");
    kandrel::test::WriteFileBytes(
        dir + "/xml/skin.xml",
        "<root><game position=\"0 0\" dimensions=\"800 600\"/>"
        "<question position=\"350 275\" dimensions=\"100 50\"/>"
        "<tooltips><buyer_baloon><border left=\"2\" top=\"2\" right=\"2\" bottom=\"2\"/>"
        "</buyer_baloon></tooltips></root>");
    kandrel::test::WriteFileBytes(dir + "/xml/texts.xml", "<root/>");
    return dir;
}

class BuyerBalloonTest : public ::testing::Test {
protected:
    void SetUp() override {
        kandrel::test::StartGameAppOnPack(app);
        game = std::make_unique<zelvo::plinth::BasicScreen>(app.screen_system(), "root/game");
        game->control().add_child(speaker);
        speaker.set_position(kPlace);
        speaker.set_size({kPlaceWidth, kPlaceWidth});
        question = std::make_unique<zelvo::plinth::BasicScreen>(app.screen_system(), "root/question");
        app.screen_system()->push_screen(game.get());
        player.advance(0.1);
    }
    void TearDown() override {
        balloon.reset();
        app.screen_system()->clear_screens();
        player.advance(0.1);
    }

    void show_balloon() {
        auto picture = std::make_shared<Plinth::MemoryImage>();
        picture->Allocate(kBalloonSide, kBalloonSide);
        balloon = std::make_unique<BuyerBalloon>(app.screen_system(), speaker, picture, [this] { ++clicks; });
        balloon->place(kPlace, kPlaceWidth);
    }
    // Where a widget stands among the screens and popups of the widget manager, 0 at the bottom.
    int layer(const Plinth::Widget& widget) const {
        const auto& children = app.mWidgetManager->mChildren;
        const auto it = std::find(children.begin(), children.end(), &widget);
        return it == children.end() ? -1 : static_cast<int>(std::distance(children.begin(), it));
    }
    void click_balloon() {
        const Point at = balloon->input()->absolute_position();
        player.click_at(at.x + kBalloonSide / 2, at.y + kBalloonSide / 2);
        player.advance(0.1);
    }

    kandrel::test::HeadlessAppEnvironment env{MakePack()};
    kandrel::test::Headless<zelvo::kandrel::App> app;
    kandrel::test::ScriptedPlayer player{app};
    zelvo::plinth::Control speaker;
    std::unique_ptr<zelvo::plinth::BasicScreen> game;
    std::unique_ptr<zelvo::plinth::BasicScreen> question;
    std::unique_ptr<BuyerBalloon> balloon;
    int clicks = 0;
};

// A balloon that opens while a question is up (the order balloon's wait runs on under it) stays
// under the question and takes no click; once the question is answered, it takes clicks again.
TEST_F(BuyerBalloonTest, ABalloonOpenedUnderAModalQuestionStaysBelowIt) {
    app.screen_system()->push_modal_screen(question.get());
    ASSERT_TRUE(player.run_until([&] { return !question->effect_running() && question->is_active(); }, 2.0));
    show_balloon();
    const int frame = layer(balloon->frame().widget());
    ASSERT_GE(frame, 0);
    EXPECT_GT(frame, layer(game->control().widget()));
    EXPECT_LT(frame, layer(question->control().widget()));
    EXPECT_LT(layer(balloon->input()->widget()), layer(question->control().widget()));
    click_balloon();
    EXPECT_EQ(clicks, 0);

    app.screen_system()->pop_screen(question.get());
    ASSERT_TRUE(player.run_until([&] { return layer(question->control().widget()) < 0; }, 2.0));
    click_balloon();
    EXPECT_EQ(clicks, 1);
}

// Over its own screen alone, the balloon is drawn above the screen and its picture takes clicks.
TEST_F(BuyerBalloonTest, ABalloonStandsAboveItsBuyersScreen) {
    show_balloon();
    EXPECT_GT(layer(balloon->frame().widget()), layer(game->control().widget()));
    EXPECT_GT(layer(balloon->input()->widget()), layer(balloon->frame().widget()));
    click_balloon();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
