/*
 * Plays visits to the shop through real clicks and key presses and checks what they do to the
 * player's gold and bonuses. The fixture gives the game a known stock before the shop opens; the
 * tests then use two views of it, the texts and buttons of the open shop and the gold and counts
 * of the session's game. The two differ during a visit, because purchases reach the game only when
 * the shop is applied. So the order matters: set up the game, open the shop, buy or sell, close
 * it, then read the game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/StringSpot.h"
#include "game/board/Bonus.h"
#include "game/screens/BonusControl.h"
#include "game/screens/ShopScreen.h"
#include "game/support/session_fixture.h"
#include "game_screen_pack.h"

namespace {

using kandrel::test::DialogFixture;
using kandrel::test::game_screen_pack::ShopScreenXml;
using zelvo::kandrel::BonusControl;
using zelvo::kandrel::ShopScreen;
using zelvo::plinth::ScreenControl;

// The two colours differ, so one pixel of a shelf tells which of its pictures was drawn. All the
// disabled pictures share the grey one.
constexpr uint32_t kCutPicture = 0xFF10A010u;
constexpr uint32_t kDisabledPicture = 0xFF808080u;

using kandrel::test::DrawnPixel;

// Prices (from the levels file): cut 60, heal_all_ill 90, heal_all 150. The player has 200 gold
// and two shears; heal_all is not on sale yet.
class ShopScreenTest : public ::testing::Test {
protected:
    // The fixture member is complete before this body runs, so the session's game can be changed
    // here. A test that needs other values changes them again before it calls open_shop(), as the
    // shop starts from what the game holds when it opens.
    ShopScreenTest() {
        zelvo::kandrel::Game& game = fixture.session.game();
        game.stat().set_gold(200);
        game.catalog().enable("cut");
        game.catalog().enable("heal_all_ill");
        game.inventory().add(*game.catalog().find("cut"), 2);
    }

    // The caller owns the shop and keeps it for the whole visit. The check is an EXPECT because
    // gtest's ASSERT macros return without a value and cannot be used in a function that returns
    // one.
    std::unique_ptr<ShopScreen> open_shop() {
        auto shop = std::make_unique<ShopScreen>(&fixture.session);
        fixture.open(*shop);
        EXPECT_EQ(fixture.player.top_screen_name(), "ShopScreen");
        return shop;
    }
    BonusControl& shelf(ShopScreen& shop, const std::string& kind) {
        BonusControl* control = shop.bonus_control(kind);
        EXPECT_NE(control, nullptr) << kind;
        return *control;
    }
    // Buying and selling go through the shelf's buttons and not through a method of the shop, so a
    // disabled button blocks them just as it does for a player.
    void buy(ShopScreen& shop, const std::string& kind) { fixture.click(shelf(shop, kind).buy_button()); }
    void sell(ShopScreen& shop, const std::string& kind) { fixture.click(shelf(shop, kind).sell_button()); }
    // Which kinds can be bought now, in the shop's order.
    std::string buyable(ShopScreen& shop) {
        // Joins the kinds with single spaces, such as "cut heal_all_ill", and gives an empty
        // string when nothing can be bought. One comparison thus covers all three buttons.
        std::string kinds;
        for (const char* kind : {"cut", "heal_all_ill", "heal_all"})
            if (shelf(shop, kind).buy_button().is_enabled())
                kinds += std::string(kinds.empty() ? "" : " ") + kind;
        return kinds;
    }
    // Reads the game's own inventory, as gold() reads its own gold. Neither sees the purchases of
    // a visit that is still open.
    int owned(const std::string& kind) { return fixture.session.game().inventory().count(kind); }
    int gold() { return fixture.session.game().stat().gold(); }

    // The count and price texts consist of their placeholder alone, so the shelves show bare
    // numbers such as "2" and "60", which the tests compare directly.
    DialogFixture fixture{{{"root/shop_screen/gold", 24, 16, 0xFFFFD700u},
                           {"root/shop_screen/cut", 30, 30, kCutPicture},
                           {"root/shop_screen/cut/disabled", 30, 30, kDisabledPicture},
                           {"root/shop_screen/heal_all_ill", 30, 30, 0xFF1010A0u},
                           {"root/shop_screen/heal_all_ill/disabled", 30, 30, kDisabledPicture},
                           {"root/shop_screen/heal_all", 30, 30, 0xFFA01010u},
                           {"root/shop_screen/heal_all/disabled", 30, 30, kDisabledPicture},
                           {"root/shop_screen/buy/normal", 40, 30, 0xFF00FF00u},
                           {"root/shop_screen/sell/normal", 40, 30, 0xFFFF0000u}},
                          {"root/shop_screen/font", "root/shop_screen/bonuses/font"},
                          "<root>" + ShopScreenXml() + "</root>",
                          "<root><shop><count text=\"%count%\"/><price text=\"%price%\"/></shop>"
                          "<buttons><shop_apply label=\"1\"/><shop_cancel label=\"0\"/></buttons></root>"};
};

TEST_F(ShopScreenTest, BuyingAndSellingWorkOnACopyUntilApplyWritesGoldAndBonusesBack) {
    auto shop = open_shop();
    EXPECT_EQ(shop->gold_text().text(), "x200");
    // Beside the 24 x 16 gold picture at (20, 20), reaching 10 pixels into it, centred in height.
    const zelvo::plinth::StringSpot& gold_text = shop->gold_text();
    // x is 20 + 24 - 10 = 34. The height is taken from the text itself, so the check holds for any
    // font size.
    EXPECT_EQ(gold_text.position(), (zelvo::plinth::Point{34, 20 + (16 - gold_text.text_size().y) / 2}));
    // 200 gold would pay for heal_all at 150 too; it is missing because it is not on sale.
    EXPECT_EQ(buyable(*shop), "cut heal_all_ill");
    EXPECT_EQ(shelf(*shop, "cut").count_text().text(), "2");
    EXPECT_EQ(shelf(*shop, "cut").price_text().text(), "60");
    EXPECT_EQ(shelf(*shop, "heal_all").price_text().text(), "150");
    // Two shears are owned already, but none was bought in this visit, so there is nothing to sell
    // back. For the same reason there is nothing to apply yet.
    EXPECT_FALSE(shelf(*shop, "cut").sell_button().is_enabled());
    EXPECT_FALSE(shop->apply_button().is_enabled());

    buy(*shop, "cut");
    buy(*shop, "cut");
    // 80 gold left: another pair of shears, but no watering can.
    EXPECT_EQ(shop->gold_text().text(), "x80");
    // 200 - 2 * 60 = 80, which covers 60 but not 90.
    EXPECT_EQ(buyable(*shop), "cut");
    EXPECT_EQ(shelf(*shop, "cut").count_text().text(), "4");
    EXPECT_TRUE(shelf(*shop, "cut").sell_button().is_enabled());
    EXPECT_TRUE(shop->apply_button().is_enabled());
    EXPECT_EQ(gold(), 200) << "nothing is paid before apply";
    EXPECT_EQ(owned("cut"), 2);

    sell(*shop, "cut");
    // Selling back returns the full price: 80 + 60 = 140, enough for heal_all_ill again.
    EXPECT_EQ(shop->gold_text().text(), "x140");
    EXPECT_EQ(buyable(*shop), "cut heal_all_ill");
    EXPECT_EQ(shelf(*shop, "cut").count_text().text(), "3");
    buy(*shop, "heal_all_ill");
    EXPECT_EQ(shop->gold_text().text(), "x50");
    // 140 - 90 = 50 is below the lowest price, 60.
    EXPECT_EQ(buyable(*shop), "");

    fixture.click(shop->apply_button());
    ASSERT_TRUE(fixture.closed());
    // The result of the whole visit: 50 gold, 2 + 2 - 1 = 3 shears and one heal_all_ill.
    EXPECT_EQ(gold(), 50);
    EXPECT_EQ(owned("cut"), 3);
    EXPECT_EQ(owned("heal_all_ill"), 1);
    EXPECT_EQ(owned("heal_all"), 0);
}

TEST_F(ShopScreenTest, OnlyThisVisitsPurchasesCanBeSoldBack) {
    auto shop = open_shop();
    buy(*shop, "cut");
    sell(*shop, "cut");
    // One bought and one sold cancel out, so the shelf is back at its opening state and Apply is
    // disabled again at the end.
    EXPECT_FALSE(shelf(*shop, "cut").sell_button().is_enabled());
    EXPECT_EQ(shelf(*shop, "cut").count_text().text(), "2");
    EXPECT_EQ(shop->gold_text().text(), "x200");
    // The disabled button takes no click: the owned shears stay unsold.
    sell(*shop, "cut");
    EXPECT_EQ(shop->gold_text().text(), "x200");
    EXPECT_FALSE(shop->apply_button().is_enabled());
}

TEST_F(ShopScreenTest, LeavingWithoutApplyChangesNothingEnterApplies) {
    const struct {
        const char* how;
        bool applies;
    } cases[] = {{"escape", false}, {"cancel", false}, {"enter", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // All three cases share one session, so the starting values are read anew each time.
        // Escape and cancel leave 200 gold and two shears for the next case; enter ends with 140
        // and three.
        const int gold_before = gold();
        const int cut_before = owned("cut");
        auto shop = open_shop();
        buy(*shop, "cut");
        // Wrapped in std::string because == on two char pointers would compare addresses, not
        // text.
        if (std::string(c.how) == "cancel")
            fixture.click(shop->cancel_button());
        else
            fixture.press_key(std::string(c.how) == "escape" ? ScreenControl::kEscapeKey
                                                             : ScreenControl::kEnterKey);
        ASSERT_TRUE(fixture.closed());
        EXPECT_EQ(gold(), c.applies ? gold_before - 60 : gold_before);
        EXPECT_EQ(owned("cut"), c.applies ? cut_before + 1 : cut_before);
    }
}

TEST_F(ShopScreenTest, GoldBelowEveryPriceLeavesEveryBuyButtonDisabled) {
    // One less than the lowest price, 60, so the test sits right at the limit.
    fixture.session.game().stat().set_gold(59);
    auto shop = open_shop();
    EXPECT_EQ(buyable(*shop), "");
    buy(*shop, "cut");
    EXPECT_EQ(shop->gold_text().text(), "x59");
    EXPECT_EQ(shelf(*shop, "cut").count_text().text(), "2");
}

TEST_F(ShopScreenTest, AKindNotOnSaleShowsItsDisabledPictureAndItsOwnedCount) {
    zelvo::kandrel::Game& game = fixture.session.game();
    // Puts four into the inventory without enabling the kind, so owning a bonus and having it on
    // sale are shown to be independent.
    game.inventory().add(*game.catalog().find("heal_all"), 4);
    auto shop = open_shop();
    EXPECT_EQ(shelf(*shop, "heal_all").count_text().text(), "4");
    std::unique_ptr<Plinth::MemoryImage> picture(zelvo::plinth::snapshot_screen(*shop));
    ASSERT_NE(picture, nullptr);
    // Pixels are stored row by row, so (x, y) is found at y * width + x.
    const auto pixel = [&picture](int x, int y) { return picture->GetPixels()[y * picture->GetWidth() + x]; };
    // Each shelf's picture at (20, y) inside the screen; a few pixels in, clear of the texts.
    EXPECT_EQ(pixel(25, 85), DrawnPixel("root/shop_screen/cut"));
    EXPECT_EQ(pixel(25, 185), DrawnPixel("root/shop_screen/heal_all/disabled"));
    // Guards the check above: if both pictures came out in the same colour, it would pass
    // whichever was drawn.
    EXPECT_NE(DrawnPixel("root/shop_screen/heal_all"), DrawnPixel("root/shop_screen/heal_all/disabled"));
}

TEST_F(ShopScreenTest, OpeningTheShopClearsTheShopNews) {
    fixture.session.recording_game().announce_shop_news();
    // Opening alone has to clear the news; nothing is bought or applied here.
    auto shop = open_shop();
    EXPECT_FALSE(fixture.session.game().shop_news());
    EXPECT_FALSE(kandrel::test::ScriptedPlayer::log_lines("ShopScreen::on_activated").empty());
}

}  // namespace
