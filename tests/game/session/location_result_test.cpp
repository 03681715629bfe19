// A finished location's result on the game, read from the program's levels file.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/app/DataPaths.h"
#include "game/levels/LevelKinds.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "support/test_env.h"
#include "zelvo/path.h"

using namespace zelvo::kandrel;

namespace {

// Records what the game asks of its session.
class TraceSession : public GameSession {
public:
    // Both calls append to one string, so a test checks their order as well as their number.
    void save() override { trace += "save;"; }
    void enable_mode(const std::string& mode) override { trace += "mode " + mode + ";"; }
    // Throwing makes a test fail if the game reaches for the application, or for the session's
    // game below.
    App& app() override { throw std::logic_error("no application"); }
    std::shared_ptr<User> current_user() const override { return nullptr; }
    Game& game() override { throw std::logic_error("no game"); }
    std::string trace;
};

// The program's levels file for one test, removed afterwards: other tests read the absent one.
class LocationResult : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to be there before the file can be written into it.
        zelvo::make_directories(levels_xml_path());
        kandrel::test::WriteFileBytes(
            levels_xml_path(),
            "<?xml version=\"1.0\"?>\n<root>\n"
            "<boards><small width=\"2\" height=\"1\" cells=\"1, 1\"/></boards>\n"
            "<lives><at_start adventure=\"3\"/></lives>\n"
            "<adventure board=\"small\">\n"
            " <meadow disable=\"all\" enable=\"hills;lake\" enable_bonuses=\"cut\" money_prize=\"40\" "
            "bonus_prize=\"heal_all;unknown;heal_all\" enable_mode=\"survival\"><l0/></meadow>\n"
            " <hills enable=\"lake\"><l0/></hills>\n"
            "</adventure>\n</root>\n");
    }
    void TearDown() override { zelvo::delete_file(levels_xml_path()); }
    TraceSession session;
};

}  // namespace

TEST_F(LocationResult, OpensClosesAndPaysThenSaves) {
    Game game("root", "adventure", &session, level_kinds());
    // Comes from the at_start element of the levels file written in SetUp.
    EXPECT_EQ(game.lives().count(), 3);
    game.open_item("prehistory");
    game.open_item("meadow");
    game.stat().set_gold(5);
    ASSERT_TRUE(game.apply_location_result("meadow"));
    // "all" closes every item before the location opens its own.
    EXPECT_EQ(game.opened_items(), (std::set<std::string>{"hills", "lake"}));
    EXPECT_TRUE(game.catalog().is_enabled("cut"));
    EXPECT_TRUE(game.shop_news());
    // The 5 set above plus meadow's money prize of 40.
    EXPECT_EQ(game.stat().gold(), 45);
    // The prize list names heal_all twice and each mention adds one; the unknown kind between them
    // is passed over without stopping the rest.
    EXPECT_EQ(game.inventory().count("heal_all"), 2);
    // Saving comes last, after the mode has been enabled.
    EXPECT_EQ(session.trace, "mode survival;save;");
}

// Naming a kind is news enough, even one the shop already sells.
TEST_F(LocationResult, AKindAlreadyEnabledStillBringsShopNews) {
    Game game("root", "adventure", &session, level_kinds());
    game.catalog().enable("cut");
    // Enabling a kind directly brings no news, so the news checked below can only come from the
    // location's result.
    ASSERT_FALSE(game.shop_news());
    ASSERT_TRUE(game.apply_location_result("meadow"));
    EXPECT_TRUE(game.shop_news());
}

TEST_F(LocationResult, WithoutBonusKindsNoShopNewsAndNoMode) {
    Game game("root", "adventure", &session, level_kinds());
    game.open_item("hills");
    ASSERT_TRUE(game.apply_location_result("hills"));
    // The hills element has no disable list, yet hills itself is closed: a finished location does
    // not stay open unless something opens it again.
    EXPECT_EQ(game.opened_items(), (std::set<std::string>{"lake"}));
    EXPECT_FALSE(game.shop_news());
    // With no enable_mode attribute the session is asked only to save.
    EXPECT_EQ(session.trace, "save;");
}

TEST_F(LocationResult, ALocationTheFileLacksChangesNothing) {
    Game game("root", "adventure", &session, level_kinds());
    game.open_item("gone");
    // Returns false before touching anything: the item stays open, unlike a finished location, and
    // nothing is saved.
    EXPECT_FALSE(game.apply_location_result("gone"));
    EXPECT_TRUE(game.is_open("gone"));
    EXPECT_EQ(session.trace, "");
}
