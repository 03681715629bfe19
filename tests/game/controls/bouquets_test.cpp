/*
 * Drives the flower-buyer control of the game through its whole cycle, from arrival and order to
 * payment in flying coins and the final fade of the roll. A fixture sets up a small board, a tiny
 * skin of flat colours, the coin effect and a scripted pointer, and the tests advance time by hand
 * in fixed steps. Clicks go through the pointer or straight to the control, and results are read
 * from buyer state, recorded sound keys, drawn pixels or the level's list of combs. Random choices
 * are seeded before the fixture is built, so waits and looks repeat from run to run. The last
 * tests cover the choice of buyer pictures and the stored form of a buyer's record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Tooltip.h"
#include "game/board/Comb.h"
#include "game/board/CombsManager.h"
#include "game/board/SmallComb.h"
#include "game/board/animations/GetGoldEffectController.h"
#include "game/controls/BouquetsBuyer.h"
#include "game/controls/BouquetsControl.h"
#include "game/controls/BuyerBalloon.h"
#include "game/controls/BuyerPictures.h"
#include "game/controls/ImageWithTextControl.h"
#include "game/memory_streams.h"
#include "game/support/golden.h"
#include "game/support/program_folder.h"
#include "game/support/sound_trace.h"
#include "game/support/test_level.h"
#include "framework/plinth/TextSpot.h"
#include "hud_skin.h"
#include "platform/system/crand.h"
#include "pointer.h"
#include "zelvo/stream_ptr.h"

namespace {

using kandrel::test::HudSkin;
using kandrel::test::SoundTrace;
using kandrel::test::World;
using zelvo::kandrel::BouquetsControl;
using zelvo::kandrel::BuyerRecord;
using zelvo::kandrel::Comb;
using zelvo::plinth::Point;
using Buyer = BouquetsControl::Buyer;

// Seconds per simulated step. Events are noticed only at step ends, so the timing checks allow one
// step of slack.
constexpr float kStep = 0.05f;
// Colours are written alpha first. The roll is fully opaque, which lets the fade test read its
// alpha straight from a drawn pixel.
constexpr uint32_t kRoll = 0xFF806040u;
constexpr uint32_t kCoin = 0xFFFFD700u;
const uint32_t kBuyerColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// The program's folder, with a levels file whose buyers order only small combs.
struct InProgramFolder {
    // The folder member is constructed before this body runs, so the levels file is written only
    // once the folder exists.
    InProgramFolder() {
        kandrel::test::WriteFileBytes("xml/levels.xml", "<root><comb_prob small=\"1\"/></root>");
    }
    kandrel::test::ProgramFolder folder;
};

// Gives the skin its flat pictures. The number of buyers must lie between 0 and 3, because it
// indexes kBuyerColours; 0 makes a skin with no buyer looks at all.
std::vector<HudSkin::Picture> Pictures(int buyers) {
    std::vector<HudSkin::Picture> pictures = {
        {"root/bouquets/roll", 12, 30, kRoll},
        {"root/buyers/gold", 4, 3, kCoin},
        {"root/tooltips/buyer_baloon", 6, 5, 0xFF101010u},
        // Paths of one point: a coin flies straight from its start to the target.
        {"root/buyers/gold_path", 1, 1, 0xFF000001u},
        {"root/gathered_flowers_control/star_path", 1, 1, 0xFF000001u},
    };
    // The stars have alpha 1 of 255, so a test that looks for opaque pixels sees the coins and not
    // their stars.
    for (int look = 0; look < 4; ++look)
        pictures.push_back({"root/gold_star/t" + std::to_string(look), 1, 1, 0x01010101u});
    for (int n = 0; n < buyers; ++n)
        pictures.push_back({"root/buyers/buyer_" + std::to_string(n), 6, 6, kBuyerColours[n]});
    return pictures;
}

// A game on a board of kind 7 flowers whose level deals kinds 0 and 1, so that no order is
// ever completable at once; the roll at (600, 0), its places 6 x 6 at (3, 2), (3, 12), (3, 22).
struct Bouquets {
    // The budget limits how many buyers the level serves, the buyers argument sets how many
    // pictures the skin holds, and the kinds are what orders can ask for. The initialisers follow
    // the order of the members below.
    explicit Bouquets(int budget = 3, int buyers = 3, std::vector<int> kinds = {0, 1})
        : world("7 7 7\n 7 7 7\n7 7 7", budget),
          board(world.level->build_board()),
          skin(Pictures(buyers), {"root/buyers/font"},
               "<root><bouquets position=\"600 0\" dimensions=\"12 30\">"
               "<buyer_1 position=\"3 2\" dimensions=\"6 6\"/><buyer_2 position=\"3 12\" dimensions=\"6 6\"/>"
               "<buyer_3 position=\"3 22\" dimensions=\"6 6\"/>"
               "<gold_target position=\"700 20\"/><gold_start offset=\"1 30\"/></bouquets></root>",
               "<root><tooltips bouquet_order=\"12\" bouquet_comb_hint=\"1\" bouquet_order_hint=\"2\" "
               "bouquet_gold_hint=\"3%gold%\"/></root>"),
          gold(nullptr) {
        // The board was already built from the layout of 7s, so replacing the deal changes what
        // can be ordered without putting those kinds on the board.
        world.level->deal_.deal(std::move(kinds));
        control = std::make_unique<BouquetsControl>("root/bouquets", *world.level, &gold);
    }

    // The bounds check matters after leave(), when the list of places is empty: the call then
    // throws instead of reading past the end.
    Buyer& place(int n) { return *control->places().at(static_cast<size_t>(n)); }
    // Steps the control and the coins until the condition holds, at most `limit` seconds.
    template <class Condition>
    float run_until(Condition condition, float limit = 20.0f) {
        float t = 0;
        while (!condition() && t < limit) {
            control->update(kStep);
            gold.update(kStep);
            t += kStep;
        }
        return t;
    }
    // A condition that never holds turns the limit into the duration. run(kStep) makes exactly one
    // step: t is 0 before it and 0.05 after it. Longer spans may take one step more through
    // rounding of the sum.
    void run(float seconds) {
        run_until([] { return false; }, seconds);
    }
    // Clicks two pixels inside the 6 x 6 place. The result tells whether the buyer took the click,
    // not whether an order came of it.
    bool click(Buyer& buyer) {
        const Point at = buyer.absolute_position();
        return pointer.select_at(buyer, {at.x + 2, at.y + 2});
    }
    // Needs a balloon that takes clicks, since input() is dereferenced unchecked. The balloon of
    // an ordered comb has no input, so this must not be called while an order is pending.
    bool click_balloon(Buyer& buyer) {
        zelvo::plinth::Control* input = buyer.balloon()->input();
        const Point at = input->absolute_position();
        return pointer.select_at(*input, at);
    }

    // Member order matters: the levels file has to exist before the world is built. The control
    // comes after the world and the coin effect it refers to, so it is destroyed before them.
    InProgramFolder folder;
    World world;
    // Built under the board tests' skin, whose pictures its cells keep.
    zelvo::kandrel::BoardManager& board;
    HudSkin skin;
    zelvo::kandrel::GetGoldEffectController gold;
    std::unique_ptr<BouquetsControl> control;
    kandrel::test::Pointer pointer;
};

// Copies the pixels out as one run of rows, width times height values, for comparison with the
// golden picture.
std::vector<uint32_t> Pixels(Plinth::MemoryImage& image) {
    const uint32_t* bits = image.GetPixels();
    return {bits, bits + image.mWidth * image.mHeight};
}

TEST(BouquetsControl, BuyersArriveBetweenOneAndTwoSecondsUpToTheBudget) {
    for (const int budget : {1, 3}) {
        platform::CSrand(7);
        SoundTrace sounds;
        Bouquets b(budget);
        // -1 marks a place where nobody has arrived yet, so only the first sighting of a buyer is
        // recorded.
        std::vector<float> arrived(3, -1.0f);
        float t = 0;
        for (; t < 10.0f; t += kStep) {
            b.control->update(kStep);
            for (int n = 0; n < 3; ++n) {
                // The update for this step has already run, so the time is the end of the step: a
                // buyer seen after the first update counts as arriving at 0.05, not 0.
                if (arrived[n] < 0 && b.place(n).has_buyer()) arrived[n] = t + kStep;
            }
        }
        int present = 0;
        for (int n = 0; n < 3; ++n) {
            if (arrived[n] < 0) continue;
            ++present;
            EXPECT_GE(arrived[n], 1.0f) << budget;
            EXPECT_LE(arrived[n], 2.0f + kStep) << budget;
        }
        // With a budget of 1 the other two places must still be empty after ten seconds, long past
        // the latest first arrival.
        EXPECT_EQ(present, budget);
        EXPECT_EQ(b.control->count(), budget);
        EXPECT_EQ(sounds.count("/bouquets/wait"), budget);
        EXPECT_EQ(b.control->all_buyers_present(), budget == 3);
        // No two buyers look alike while others are free.
        if (budget == 3) {
            EXPECT_NE(b.place(0).picture_key(), b.place(1).picture_key());
            EXPECT_NE(b.place(1).picture_key(), b.place(2).picture_key());
            EXPECT_NE(b.place(0).picture_key(), b.place(2).picture_key());
            EXPECT_EQ(zelvo::kandrel::buyer_pictures_in_use().size(), 3u);
        }
    }
}

TEST(BouquetsControl, TheRollWithItsBuyers) {
    platform::CSrand(11);
    Bouquets b;
    b.run_until([&] { return b.control->all_buyers_present(); });
    ASSERT_TRUE(b.control->all_buyers_present());
    Plinth::MemoryImage target;
    // The target is exactly the roll's size and the roll is drawn at (0, 0), so its window
    // position of (600, 0) plays no part in the golden picture.
    target.Allocate(12, 30);
    target.ClearPixels();
    {
        Plinth::Graphics g(&target);
        b.control->draw_to(g, 0, 0);
    }
    kandrel::test::ExpectLikeGolden(Pixels(target), 12, 30, "bouquets_roll.png");
}

TEST(BouquetsControl, TheOrderBalloonWaitsWhileTheCursorRestsOnTheBuyer) {
    platform::CSrand(3);
    SoundTrace sounds;
    Bouquets b(1);
    b.run_until([&] { return b.control->has_buyer(); });
    // Chance decides which place gets the single buyer. The last choice is taken without a check,
    // hence the assertion that follows.
    Buyer& buyer = b.place(0).has_buyer() ? b.place(0) : b.place(1).has_buyer() ? b.place(1) : b.place(2);
    ASSERT_TRUE(buyer.has_buyer());
    const Point at = buyer.absolute_position();
    b.pointer.move_to(buyer, {at.x + 1, at.y + 1});
    b.run(8.0f);  // past every order wait
    EXPECT_EQ(buyer.balloon(), nullptr);
    // Eight seconds have passed and the wait is still not used up, because the cursor rests on the
    // buyer.
    EXPECT_GT(buyer.order_wait(), 0.0f);
    // 20 pixels to the right is well outside the place, which is 6 wide. One further step is then
    // enough for the balloon to open.
    b.pointer.move_to(buyer, {at.x + 20, at.y + 1});
    b.run(kStep);
    ASSERT_NE(buyer.balloon(), nullptr);
    EXPECT_EQ(sounds.count("/bouquets/order"), 1);
    EXPECT_NE(buyer.balloon()->input(), nullptr);  // the order balloon takes clicks
    // "12" in the 3 x 5 font.
    EXPECT_EQ(buyer.balloon()->image().mWidth, 3 + 3);
    // The balloon's right edge half the frame's top border right of the place, its bottom half
    // the place's width below the place's top.
    const zelvo::plinth::Tooltip& frame = buyer.balloon()->frame();
    EXPECT_EQ(frame.position().x + frame.size().x, at.x + frame.border_top() / 2);
    // The place is 6 wide, so half its width is 3: for the first place, whose top is at y = 2, the
    // frame ends at y = 5.
    EXPECT_EQ(frame.position().y + frame.size().y, at.y + 3);

    // A click on the balloon orders.
    EXPECT_TRUE(b.click_balloon(buyer));
    ASSERT_NE(buyer.order(), nullptr);
    EXPECT_EQ(sounds.count("/bouquets/comb"), 1);
    EXPECT_EQ(buyer.balloon()->input(), nullptr);  // the comb balloon takes none
}

TEST(BouquetsControl, AnOrderIsNeverOnTheBoardNorOnOfferAlready) {
    platform::CSrand(5);
    // A small comb asks for one kind: with kinds 0 and 1 only two orders can differ.
    Bouquets b(3, 3, {0, 1});
    b.run_until([&] { return b.control->all_buyers_present(); });
    ASSERT_TRUE(b.control->all_buyers_present());
    for (int n = 0; n < 2; ++n) {
        // The buyers may still be waiting to ask. A click makes them order at once and sets the
        // rest of the wait to 0.
        EXPECT_TRUE(b.click(b.place(n)));
        ASSERT_NE(b.place(n).order(), nullptr) << n;
        EXPECT_EQ(b.place(n).order_wait(), 0.0f);
    }
    EXPECT_FALSE(b.place(0).order()->equals(*b.place(1).order()));
    // Both possible orders are on offer by now, so the third buyer takes the click but stays
    // without an order, and the level's list remains at two combs.
    EXPECT_TRUE(b.click(b.place(2)));
    EXPECT_EQ(b.place(2).order(), nullptr);
    // Held by reference, so the size check after the repeated click sees the list as it is then.
    const auto& combs = b.world.level->combs_manager().combs();
    EXPECT_EQ(combs.size(), 2u);
    // A second click on an ordering buyer does nothing.
    const std::shared_ptr<Comb> first = b.place(0).order();
    EXPECT_TRUE(b.click(b.place(0)));
    EXPECT_EQ(b.place(0).order(), first);
    EXPECT_EQ(combs.size(), 2u);
    BouquetsControl::BuyerView view;
    ASSERT_TRUE(b.control->find_buyer_of(first, view));
    EXPECT_EQ(view.position, b.place(0).absolute_position());
    // The point is the centre of the first place: roll at 600, place at (3, 2) within it, plus
    // half of 6 each way, which gives (606, 5). A comb that no buyer ordered gives (0, 0).
    EXPECT_EQ(b.control->buyer_point(first), (Point{600 + 3 + 3, 2 + 3}));
    EXPECT_EQ(b.control->buyer_point(std::make_shared<zelvo::kandrel::SmallComb>()), (Point{0, 0}));
}

TEST(BouquetsControl, WhenEveryOrderIsOnTheBoardTheClickDoesNothing) {
    platform::CSrand(5);
    SoundTrace sounds;
    Bouquets b(1, 3, {7});  // every comb of kind 7 lies on the board of 7s
    b.run_until([&] { return b.control->has_buyer(); });
    Buyer& buyer = b.place(0).has_buyer() ? b.place(0) : b.place(1).has_buyer() ? b.place(1) : b.place(2);
    EXPECT_TRUE(b.click(buyer));
    EXPECT_EQ(buyer.order(), nullptr);
    EXPECT_TRUE(b.world.level->combs_manager().is_empty());
    EXPECT_EQ(sounds.count("/bouquets/comb"), 0);
    // An empty place takes no click.
    Buyer* empty = nullptr;
    for (int n = 0; n < 3; ++n)
        if (!b.place(n).has_buyer()) empty = &b.place(n);
    ASSERT_NE(empty, nullptr);
    // Through the pointer an empty place refuses the click, whereas click_at on the control still
    // reports the place as found.
    EXPECT_FALSE(b.click(*empty));
}

TEST(BouquetsControl, ADeliveredCombPaysCoinsThatFlyOneByOneToTheCounter) {
    platform::CSrand(9);
    SoundTrace sounds;
    Bouquets b(1);
    b.run_until([&] { return b.control->has_buyer(); });
    Buyer& buyer = b.place(0).has_buyer() ? b.place(0) : b.place(1).has_buyer() ? b.place(1) : b.place(2);
    ASSERT_TRUE(b.click(buyer));
    // Keeps the comb alive on its own, since delivery clears the buyer's order and the price is
    // read from it afterwards.
    const std::shared_ptr<Comb> order = buyer.order();
    ASSERT_NE(order, nullptr);
    b.control->deliver(order);
    EXPECT_EQ(buyer.order(), nullptr);
    EXPECT_EQ(buyer.coins(), order->price());
    // A buyer with coins to hand over is no longer counted as being served.
    EXPECT_EQ(b.control->count(), 0);
    EXPECT_EQ(sounds.count("/bouquets/gold"), 1);

    // Five coins, as a saved game may hold them.
    BuyerRecord paid = buyer.record();
    paid.coins = 5;
    buyer.restore(paid);
    // Read before the click, so that the total can be compared once the last coin has landed.
    const int gold_before = b.world.game.stat().gold();
    ASSERT_NE(buyer.balloon(), nullptr);
    EXPECT_TRUE(b.click_balloon(buyer));
    EXPECT_FALSE(buyer.has_buyer());
    EXPECT_EQ(buyer.balloon(), nullptr);
    EXPECT_EQ(buyer.coins(), 0);
    EXPECT_EQ(sounds.count("/bouquets/gather_gold"), 1);
    EXPECT_GE(buyer.arrival_wait(), 5.0f);
    EXPECT_LE(buyer.arrival_wait(), 10.0f);
    // The checks below index five coins, so the test stops here if the number differs.
    ASSERT_EQ(b.gold.flight_count(), 5u);

    // The coins wait 5 pixels apart upwards from the place's gold start, the top one leaving
    // at once and the others 0.2 s apart.
    const Point start{buyer.absolute_position().x + 1, buyer.absolute_position().y + 30};
    // Draws the coins onto an empty canvas and returns the numbers of those still in their
    // starting spot, 0 being the lowest. Even for the third place the lowest sample is at y = 22 +
    // 30 + 1 = 53, which fits the height of 80.
    const auto coins_at_start = [&] {
        Plinth::MemoryImage target;
        target.Allocate(800, 80);
        target.ClearPixels();
        {
            Plinth::Graphics g(&target);
            b.gold.draw(g);
        }
        std::vector<int> waiting;
        const uint32_t* px = target.GetPixels();
        for (int i = 0; i < 5; ++i) {
            // Samples one pixel inside each coin. Coins are 3 high and 5 apart, so samples never
            // fall on a neighbour: with the start at y = 32, coin 0 is read at 33 and coin 4 at
            // 13.
            const int y = start.y - 5 * i + 1;
            // Drawn stretched: the colour may round a little; the stars are almost transparent.
            if (y >= 0 && px[y * 800 + start.x + 1] >> 24 == 0xFF) waiting.push_back(i);
        }
        return waiting;
    };
    EXPECT_EQ(coins_at_start(), (std::vector<int>{0, 1, 2, 3, 4}));
    // When each coin has left its place (a coin starts from rest: it moves from the second
    // step after its wait).
    std::vector<float> left(5, -1.0f);
    for (float t = kStep; t < 1.5f; t += kStep) {
        b.gold.update(kStep);
        const std::vector<int> waiting = coins_at_start();
        for (int i = 0; i < 5; ++i) {
            // Records only the first step at which a coin is missing from its spot.
            if (left[i] < 0 && std::find(waiting.begin(), waiting.end(), i) == waiting.end()) left[i] = t;
        }
    }
    EXPECT_NEAR(left[4], 2 * kStep, 1e-4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(left[i] - left[i + 1], 0.2f, kStep + 1e-4) << i;
    // Four gaps of 0.2 s make 0.8 s. Checking the whole span as well keeps small errors in the
    // single gaps from adding up.
    EXPECT_NEAR(left[0] - left[4], 0.8f, kStep + 1e-4);
    // Bounded to 200 steps, ten seconds, so a coin that never lands fails the gold check instead
    // of hanging the test.
    for (int i = 0; i < 200 && b.gold.flight_count(); ++i) b.gold.update(kStep);
    EXPECT_EQ(b.world.game.stat().gold(), gold_before + 5);
}

TEST(BouquetsControl, WithTheBudgetUsedTheRollFadesOutInASecond) {
    platform::CSrand(9);
    Bouquets b(1);
    b.run_until([&] { return b.control->has_buyer(); });
    Buyer& buyer = b.place(0).has_buyer() ? b.place(0) : b.place(1).has_buyer() ? b.place(1) : b.place(2);
    ASSERT_TRUE(b.click(buyer));
    const std::shared_ptr<Comb> order = buyer.order();
    // The board reports the completed comb (it leaves the offer and uses up the budget); its
    // flight then reaches the buyer.
    b.world.level->combs_manager().remove(order);
    b.world.game.listeners().on_comb(b.world.board(), order, {});
    b.control->deliver(order);
    // Two coins whatever the prices of this run's levels file.
    BuyerRecord paid = buyer.record();
    paid.coins = 2;
    buyer.restore(paid);
    b.run(1.0f);
    EXPECT_FALSE(b.control->is_finishing());  // the buyer still waits to be paid
    // Here the click goes to the buyer, not to the balloon; both ways collect the coins.
    EXPECT_TRUE(b.click(buyer));
    // Only the control is stepped. The coin effect stands still, so the coins are certain to be in
    // flight at the next check.
    b.control->update(kStep);
    EXPECT_FALSE(b.control->is_finishing());  // the coins still fly
    b.run_until([&] { return b.control->is_finishing(); }, 10.0f);
    ASSERT_TRUE(b.control->is_finishing());
    EXPECT_EQ(b.gold.flight_count(), 0u);
    EXPECT_FALSE(b.control->is_finished());
    // run_until stopped as soon as the fade began, so this half second is the first half of the
    // one-second fade.
    b.control->update(0.5f);
    EXPECT_FLOAT_EQ(b.control->roll_alpha(), 0.5f);
    Plinth::MemoryImage target;
    target.Allocate(12, 30);
    target.ClearPixels();
    {
        Plinth::Graphics g(&target);
        b.control->draw_to(g, 0, 0);
    }
    // The corner pixel shows the bare roll, as the first place starts at (3, 2). Half of 255 is
    // 127.5, which is drawn as 128.
    EXPECT_EQ(target.GetPixels()[0] >> 24, 128u);  // half the roll's alpha
    b.control->update(0.5f);
    EXPECT_TRUE(b.control->is_finished());
    EXPECT_FLOAT_EQ(b.control->roll_alpha(), 0.0f);
}

TEST(BouquetsControl, LeavingTakesThePlacesAndTheirBalloons) {
    platform::CSrand(9);
    Bouquets b;
    b.run_until([&] { return b.control->all_buyers_present(); });
    b.click(b.place(0));
    // A weak pointer watches the frame without keeping it alive, so it expires only if leave()
    // really destroys the balloon.
    const std::weak_ptr<const void> balloon = b.place(0).balloon()->frame().life();
    b.control->leave();
    EXPECT_TRUE(b.control->places().empty());
    EXPECT_TRUE(balloon.expired());
    EXPECT_TRUE(b.control->is_finishing());
    BouquetsControl::BuyerView view;
    // (605, 5) lies inside the first place, which spans 603 to 608 and 2 to 7, so it is missed
    // only because the places are gone.
    EXPECT_FALSE(b.control->click_at({605, 5}, view));
    b.run(1.0f);
    EXPECT_TRUE(b.control->is_finished());
}

TEST(BouquetsControl, RestoredPlacesShowTheBalloonOfTheirState) {
    platform::CSrand(1);
    SoundTrace sounds;
    Bouquets b;
    auto comb = std::make_shared<zelvo::kandrel::SmallComb>();
    struct Case {
        BuyerRecord record;
        const char* balloon;  // "comb", "order", "gold" or "none"
    };
    // Each record lists the order, the coins, the picture key, the wait for arrival and the wait
    // before ordering. An empty key means that nobody stands there.
    const Case cases[] = {
        {{comb, 0, "root/buyers/buyer_1", 0.0f, 0.0f}, "comb"},
        {{nullptr, 4, "root/buyers/buyer_2", 0.0f, 0.0f}, "gold"},
        {{nullptr, 0, "root/buyers/buyer_0", 0.0f, 2.5f}, "none"},  // still waiting to ask
        {{nullptr, 0, "root/buyers/buyer_0", 0.0f, 0.0f}, "order"},
        {{nullptr, 0, "", 3.0f, 0.0f}, "none"},  // an empty place
    };
    // The same control is restored again and again, so each case must also clear away the balloon
    // and state left by the case before.
    for (const Case& c : cases) {
        const std::string before = sounds.keys;
        b.control->restore({c.record, c.record, c.record});
        Buyer& buyer = b.place(1);
        EXPECT_EQ(buyer.has_buyer(), !c.record.picture_key.empty()) << c.balloon;
        EXPECT_EQ(buyer.balloon() != nullptr, std::string(c.balloon) != "none") << c.balloon;
        // The recorded keys only grow, so cutting off the earlier length leaves the sounds made by
        // this restore.
        const std::string added = sounds.keys.substr(before.size());
        EXPECT_EQ(added.find(std::string("/bouquets/") + c.balloon) != std::string::npos,
                  std::string(c.balloon) != "none")
            << c.balloon << ": " << added;
        EXPECT_EQ(buyer.arrival_wait(), c.record.arrival_wait);
        EXPECT_EQ(buyer.order_wait(), c.record.order_wait);
        // Counted in service: an order, or a buyer with neither order nor coins.
        const bool serving = c.record.order || (!c.record.picture_key.empty() && c.record.coins == 0);
        // All three places get the same record, so the count is 3 or 0. The case with four coins
        // has neither an order nor an unserved wish and gives 0.
        EXPECT_EQ(b.control->count(), serving ? 3 : 0) << c.balloon;
        const std::vector<BuyerRecord> saved = b.control->save();
        ASSERT_EQ(saved.size(), 3u);
        EXPECT_EQ(saved[2].coins, c.record.coins);
        EXPECT_EQ(saved[2].picture_key, c.record.picture_key);
        // Compared by pointer: saving hands back the very comb that was restored, not an equal
        // one.
        EXPECT_EQ(saved[2].order, c.record.order);
    }
}

TEST(BouquetsControl, AHoveredBuyerTellsWhatItWants) {
    platform::CSrand(1);
    Bouquets b;
    const struct {
        BuyerRecord record;
        std::string text;
    } cases[] = {
        {{nullptr, 0, "", 1.0f, 0.0f}, ""},
        {{nullptr, 0, "root/buyers/buyer_0", 0.0f, 1.0f}, "2"},
        {{nullptr, 7, "root/buyers/buyer_0", 0.0f, 0.0f}, "37"},
        {{std::make_shared<zelvo::kandrel::SmallComb>(), 0, "root/buyers/buyer_0", 0.0f, 0.0f}, "1"},
    };
    for (const auto& c : cases) {
        b.control->restore({c.record});
        // The cast gives null for a missing tooltip and also for one of another type, so the empty
        // case checks the uncast pointer.
        const auto tooltip = std::dynamic_pointer_cast<zelvo::plinth::Tooltip>(b.place(0).tooltip());
        if (c.text.empty()) {
            EXPECT_EQ(b.place(0).tooltip(), nullptr);
            continue;
        }
        ASSERT_NE(tooltip, nullptr) << c.text;
        const auto* content = dynamic_cast<const zelvo::kandrel::ImageWithTextControl*>(tooltip->content());
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->text().text(), c.text);
    }
}

TEST(BouquetsControl, TheTutorialsFindBuyersByStateAndClickThem) {
    platform::CSrand(1);
    Bouquets b;
    const auto comb = std::make_shared<zelvo::kandrel::SmallComb>();
    b.control->restore({{nullptr, 0, "", 3.0f, 0.0f},
                        {nullptr, 0, "root/buyers/buyer_1", 0.0f, 2.0f},
                        {nullptr, 0, "root/buyers/buyer_2", 0.0f, 2.0f}});
    BouquetsControl::BuyerView view;
    EXPECT_FALSE(b.control->find_ordering_buyer(view));
    EXPECT_FALSE(b.control->find_paid_buyer(view));
    EXPECT_FALSE(b.control->all_buyers_present());
    EXPECT_TRUE(b.control->has_buyer());

    // An empty place holds the point but does nothing; outside every place nothing is found.
    EXPECT_TRUE(b.control->click_at({605, 4}, view));
    EXPECT_EQ(view.picture, nullptr);
    EXPECT_EQ(view.position, (Point{603, 2}));
    EXPECT_TRUE(b.world.level->combs_manager().is_empty());
    EXPECT_FALSE(b.control->click_at({599, 4}, view));

    // A waiting buyer orders at once.
    ASSERT_TRUE(b.control->click_at({605, 24}, view));
    EXPECT_EQ(view.position, (Point{603, 22}));
    EXPECT_NE(view.picture, nullptr);
    // The order comes although two seconds of this buyer's wait were left.
    ASSERT_NE(b.place(2).order(), nullptr);
    ASSERT_NE(view.balloon, nullptr);
    EXPECT_EQ(view.balloon, &b.place(2).balloon()->frame());
    ASSERT_TRUE(b.control->find_ordering_buyer(view));
    EXPECT_EQ(view.position, (Point{603, 22}));

    b.control->deliver(b.place(2).order());
    b.place(1).restore({nullptr, 3, "root/buyers/buyer_1", 0.0f, 0.0f});
    ASSERT_TRUE(b.control->find_paid_buyer(view));
    EXPECT_EQ(view.position, (Point{603, 12}));  // the first place with coins
    EXPECT_FALSE(b.control->find_ordering_buyer(view));
    // This comb was never given to a buyer, so the search must fail even with paid buyers present.
    EXPECT_FALSE(b.control->find_buyer_of(comb, view));
}

TEST(BuyerPictures, WithEveryPictureInUseTheFirstIsTakenAndWithoutPicturesNone) {
    Bouquets b;  // clears the pictures in use
    // A reference to the set that the control and the picker share. Changing it here directly
    // changes what pick_buyer_picture regards as taken.
    auto& in_use = zelvo::kandrel::buyer_pictures_in_use();
    EXPECT_TRUE(in_use.empty());
    EXPECT_EQ(zelvo::kandrel::count_buyer_pictures(), 3);
    in_use = {"root/buyers/buyer_0", "root/buyers/buyer_1", "root/buyers/buyer_2"};
    platform::CSrand(2);
    // Repeated so that a random choice would show: with nothing free the answer stays the first
    // picture.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(zelvo::kandrel::pick_buyer_picture(3), "root/buyers/buyer_0");
    in_use.erase("root/buyers/buyer_2");
    // One free picture leaves no choice, so the result does not depend on the seed.
    EXPECT_EQ(zelvo::kandrel::pick_buyer_picture(3), "root/buyers/buyer_2");
    EXPECT_EQ(zelvo::kandrel::pick_buyer_picture(0), "");
}

TEST(BouquetsControl, ASkinWithoutBuyerPicturesGetsNoBuyers) {
    platform::CSrand(4);
    SoundTrace sounds;
    Bouquets b(3, 0);
    EXPECT_EQ(zelvo::kandrel::count_buyer_pictures(), 0);
    // A buyer would arrive within about two seconds, so ten are ample to show that none comes.
    b.run(10.0f);
    EXPECT_FALSE(b.control->has_buyer());
    EXPECT_EQ(b.control->count(), 0);
    EXPECT_EQ(sounds.count("/bouquets/wait"), 0);
}

TEST(BuyerRecord, StoredWordsAndReadBack) {
    Bouquets b;  // the combs' holder is the running game's
    const std::shared_ptr<Comb> comb = zelvo::kandrel::create_small_comb(
        {zelvo::kandrel::CellType(0), zelvo::kandrel::CellType(1)}, b.world.game.holder());
    ASSERT_NE(comb, nullptr);
    // Runs once without an order and once with one, since a record must be readable in both forms.
    for (const std::shared_ptr<Comb>& order : {std::shared_ptr<Comb>(), comb}) {
        kandrel::test::MemoryOut out;
        BuyerRecord{order, 3, "root/buyers/buyer_7", 1.5f, -0.25f}.write(out.out);
        const std::string bytes = out.bytes();
        // 1.5f is 0x3FC00000 and -0.25f 0xBE800000.
        const std::string tail = kandrel::test::Words({3, 19}) + "root/buyers/buyer_7" +
                                 kandrel::test::Words({0x3FC00000, static_cast<int32_t>(0xBE800000u)});
        EXPECT_EQ(bytes.substr(0, 4), kandrel::test::Words({0}));
        // The sizes are unsigned, so the subtraction below would wrap round if the record were
        // shorter than the tail.
        ASSERT_GE(bytes.size(), tail.size());
        // Matched from the end, because the part that holds the order differs in length with the
        // comb.
        EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

        kandrel::test::MemoryIn in(bytes);
        BuyerRecord read;
        read.read(in.in);
        ASSERT_TRUE(in.in.good());
        EXPECT_EQ(read.coins, 3);
        EXPECT_EQ(read.picture_key, "root/buyers/buyer_7");
        // Exact comparison works because the bits are stored unchanged, and both values are exact
        // in binary.
        EXPECT_EQ(read.arrival_wait, 1.5f);
        EXPECT_EQ(read.order_wait, -0.25f);
        EXPECT_EQ(read.order != nullptr, order != nullptr);
        if (order) {
            // Reading builds a new comb, so the two are compared by content and not by pointer.
            EXPECT_TRUE(read.order->equals(*order));
        }

        // Cut short anywhere, the record fails.
        for (size_t cut = 0; cut < bytes.size(); cut += 3) {
            kandrel::test::MemoryIn damaged(bytes.substr(0, cut));
            BuyerRecord r;
            r.read(damaged.in);
            EXPECT_FALSE(damaged.in.good()) << cut;
        }
    }
}

}  // namespace
