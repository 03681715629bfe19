/*
 * Checks what the cut and the two heals do to a board, and how the bonus inventory, catalog and
 * prices are stored and read back. In the board tests the cells are drawn as text, the board is
 * built from a World, and the world is stepped after the use, because a use only starts the
 * change. The sound trace is created shortly before the use, so its keys belong to the use alone.
 * The inventory and catalog tests need no board and work on bytes in memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/board/BoardManager.h"
#include "game/board/BonusCatalog.h"
#include "game/board/BonusInventory.h"
#include "game/board/BonusPrices.h"
#include "game/board/CutBonus.h"
#include "game/board/GameSound.h"
#include "game/board/HealAllBonus.h"
#include "game/board/HealAllIllBonus.h"
#include "game/board/animations/BuzzAllController.h"
#include "game/board/animations/BuzzCompleteHandler.h"
#include "game/memory_streams.h"
#include "game/support/sound_trace.h"
#include "game/support/test_level.h"
#include "zelvo/stream_ptr.h"

using namespace zelvo::kandrel;
using kandrel::test::SoundTrace;
using kandrel::test::World;

namespace {

// Steps until the level's animations other than the floating texts are done.
void RunOut(World& world, int limit = 200) {
    // The floating texts keep one controller in the list, hence the test for more than 1. Reaching
    // the limit is no failure here, so the caller's own checks must notice an animation that has
    // not ended.
    for (int i = 0; i < limit && world.level->controllers().size() > 1; ++i) world.step();
}

}  // namespace

// In each case (1, 0) is the unfit one of the three cells asked for, and the whole use must be
// refused without a sound, a pending removal or a change of the picture.
TEST(Bonus, AUseIsRefusedOnAnAnimatingAbsentOrFairyBoundCell) {
    struct Case {
        const char* name;
        const char* picture;
        bool start_a_move;
    };
    const Case cases[] = {
        {"animating", "1 2 3\n 4 5 6", true},
        {"absent", "1 - 3\n 4 5 6", false},
        {"fairy-bound", "1 2f 3\n 4 5 6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(c.picture);
        BoardManager& board = world.level->build_board();
        ASSERT_TRUE(world.settle());
        // The rotation shares just (1, 0) with the triangle given to the cut, so a single moving
        // cell has to be enough for the refusal.
        if (c.start_a_move) board.rotate({{1, 0}, {2, 0}, {2, 1}});
        const std::string before = world.picture();
        SoundTrace sounds;
        CutBonus cut;
        EXPECT_FALSE(cut.use(board, {{0, 0}, {1, 0}, {0, 1}}));
        EXPECT_EQ(sounds.keys, "");
        EXPECT_EQ(board.removals_pending(), 0);
        EXPECT_EQ(world.picture(), before);
    }
}

TEST(Bonus, CutFadesTheTriangleOutAndTheBoardRefills) {
    // The first fill scores the top row as the first chain of the board.
    World world("6 6 6\n 1 2 3\n 4 5 6\n1 2 3");
    // 7, 7 and 0 take the place of the scored sixes. Dealing them fixes what falls in after the
    // cut: the expected rows below hold both sevens in the second row and the 0 in the third.
    world.level->deal_.deal({7, 7, 0});
    BoardManager& board = world.level->build_board();
    ASSERT_TRUE(world.settle());
    ASSERT_EQ(board.chain_count(), 1);
    SoundTrace sounds;
    CutBonus cut;
    EXPECT_FALSE(cut.is_global());
    // The use returns with three removals still pending. One step already brings (0, 2) below full
    // alpha, and settling carries out the removals, the falls and the refill.
    ASSERT_TRUE(cut.use(board, {{0, 2}, {1, 2}, {0, 3}}));
    EXPECT_EQ(sounds.keys, "/bonuses/cut ");
    EXPECT_EQ(board.removals_pending(), 3);
    world.step();
    EXPECT_LT(board.views().at(0, 2).alpha(), 1.0f);
    ASSERT_TRUE(world.settle());
    // The flowers above fell in, the gaps the falls left were filled from the top row, and
    // the top row from the generator.
    EXPECT_EQ(world.picture().substr(world.picture().find('\n') + 1), " 7 7 3\n0 2 6\n 1 2 3\n");
    // A bonus is no move: the chain the refill made counts on from the board's first.
    EXPECT_EQ(board.chain_count(), 2);
}

// The two heals go through the same checks and differ in the dead: heal_all_ill leaves 2d and 5d
// dead and the count at 2, heal_all revives them and brings it to 0. Healing goes row by row, so
// the state is checked midway as well as at the end.
TEST(Bonus, HealsTableAndTheirBoardOrder) {
    struct Case {
        const char* name;
        std::shared_ptr<Bonus> bonus;
        const char* after;
        int dead_count;
    };
    const Case cases[] = {
        {"heal_all_ill", std::make_shared<HealAllIllBonus>(), "1 2d 3\n 4 5d 6\n", 2},
        {"heal_all", std::make_shared<HealAllBonus>(), "1 2 3\n 4 5 6\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world("1i 2d 3\n 4i 5d 6");
        world.level->set_dead_count(2);
        BoardManager& board = world.level->build_board();
        for (int r = 0; r < 2; ++r) {
            for (int col = 0; col < 3; ++col) world.level->cells().at(col, r).set_age(3);
        }
        SoundTrace sounds;
        EXPECT_TRUE(c.bonus->is_global());
        ASSERT_TRUE(c.bonus->use(board, {}));
        EXPECT_EQ(sounds.keys, std::string("/bonuses/") + c.name + " ");
        // Every cell shakes and is held meanwhile; the top row heals before the second.
        world.step();
        EXPECT_TRUE(board.views().at(0, 1).is_busy());
        // Stops at the first step in which (0, 0) is normal; (0, 1) must still be ill then, which
        // shows the delay between the rows. If 100 steps are not enough, the next check fails.
        for (int i = 0; i < 100 && world.level->cells().at(0, 0).state() != state_normal; ++i) world.step();
        EXPECT_EQ(world.level->cells().at(0, 0).state(), state_normal);
        EXPECT_EQ(world.level->cells().at(0, 1).state(), state_ill);
        RunOut(world);
        EXPECT_EQ(world.picture(), c.after);
        EXPECT_EQ(world.level->dead_count(), c.dead_count);
        // Every living flower starts ageing over; dead ones left dead keep their age.
        EXPECT_EQ(world.level->cells().at(2, 0).age(), 0);
        // The expected dead count doubles as a flag: with 2 the flower at (1, 0) stayed dead and
        // keeps age 3, with 0 it was revived and starts again at 0.
        EXPECT_EQ(world.level->cells().at(1, 0).age(), c.dead_count ? 3 : 0);
        EXPECT_FALSE(board.views().at(0, 1).is_busy());
        EXPECT_EQ(board.views().at(1, 1).x(),
                  board.views().at(0, 1).x() + kandrel::test::TestCellSkin::kCellWidth);
    }
}

TEST(Bonus, ARemovedDeadFlowerLeavesTheDeadCountOnceEvenWhenHealedAfter) {
    // The removed cell cannot be refilled: nothing can fall past the absent cells above it.
    World world("- - 3\n 2d 4 5");
    // Agrees with the one dead flower, 2d. Its removal takes the count to 0, and the heal
    // afterwards, which finds the cell empty, must not take it to -1.
    world.level->set_dead_count(1);
    BoardManager& board = world.level->build_board();
    board.remove({0, 1}, 0);
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(world.level->dead_count(), 0);
    EXPECT_EQ(world.picture(), "- - 3\n . 4 5\n");
    HealAllBonus heal;
    ASSERT_TRUE(heal.use(board, {}));
    RunOut(world);
    EXPECT_EQ(world.level->dead_count(), 0);
}

// One column of five rows shows the delay row by row. The controller is updated by hand, not
// through the level, so the test sets each time step itself.
TEST(BuzzAllController, EachRowStartsLaterAndTheHandlerHearsEveryCell) {
    World world("1\n 2\n3\n 4\n5\n");
    BoardManager& board = world.level->build_board();
    struct Order : BuzzCompleteHandler {
        void on_complete(BoardManager&, const CellIndex& c) override { rows += std::to_string(c.row); }
        std::string rows;
    };
    auto order = std::make_shared<Order>();
    BuzzAllController buzz(board, order);
    const int bottom_x = board.views().at(0, 4).x();
    float t = 0;
    // The top row moves at once; the bottom one 0.2 s later.
    buzz.update(0.01f);
    EXPECT_NE(board.views().at(0, 0).fx(), static_cast<float>(board.views().at(0, 0).x()));
    // t starts at 0 although one update has already run, so the buzz is one step ahead of it: the
    // last checks fall close to 0.2 s, when the bottom row is due.
    while (t < 0.19f) {
        buzz.update(0.01f);
        t += 0.01f;
        ASSERT_EQ(board.views().at(0, 4).fx(), static_cast<float>(bottom_x)) << t;
    }
    for (int i = 0; i < 30; ++i) buzz.update(0.01f);
    EXPECT_NE(board.views().at(0, 4).fx(), static_cast<float>(bottom_x));
    for (int i = 0; i < 200 && !buzz.is_finished(); ++i) buzz.update(0.01f);
    EXPECT_TRUE(buzz.is_finished());
    EXPECT_EQ(order->rows, "01234");
    EXPECT_EQ(board.views().at(0, 4).x(), bottom_x);
    EXPECT_FALSE(board.views().at(0, 4).is_busy());
}

TEST(BonusInventory, AddRemoveAndStoredForm) {
    BonusInventory inventory;
    inventory.add(HealAllBonus(), 2);
    inventory.add(CutBonus(), 1);
    inventory.add(CutBonus(), 2);
    EXPECT_EQ(inventory.count("cut"), 3);
    inventory.remove(HealAllBonus(), 2);
    EXPECT_EQ(inventory.entries().count("heal_all"), 0u);
    inventory.remove(HealAllIllBonus(), 1);  // a missing entry goes below 0 and is erased
    EXPECT_EQ(inventory.entries().count("heal_all_ill"), 0u);
    inventory.add(HealAllIllBonus(), 1);

    kandrel::test::MemoryOut out;
    inventory.write(out.out);
    const std::string bytes = out.bytes();
    // Entries in name order, each bonus under its class name.
    EXPECT_LT(bytes.find("cut"), bytes.find("heal_all_ill"));
    EXPECT_NE(bytes.find("class zelvo::kandrel::CutBonus"), std::string::npos);
    EXPECT_NE(bytes.find("class zelvo::kandrel::HealAllIllBonus"), std::string::npos);
    // Two words fill the eight bytes: a 0 and the number of entries, 2, since heal_all was erased
    // when its count reached 0.
    EXPECT_EQ(bytes.substr(0, 8), kandrel::test::Words({0, 2}));

    BonusInventory back;
    back.add(HealAllBonus(), 9);
    kandrel::test::MemoryIn in(bytes);
    back.read(in.in);
    ASSERT_TRUE(in.in.good());
    EXPECT_EQ(back.count("cut"), 3);
    EXPECT_EQ(back.count("heal_all_ill"), 1);
    EXPECT_EQ(back.count("heal_all"), 0);
    ASSERT_TRUE(back.entries().at("cut").bonus);
    EXPECT_EQ(back.entries().at("cut").bonus->name(), "cut");
    // The name alone would not prove the type; the cast shows that the read built a real CutBonus.
    EXPECT_NE(dynamic_cast<CutBonus*>(back.entries().at("cut").bonus.get()), nullptr);

    // Cut short anywhere, the read fails and stops.
    for (size_t cut : {size_t{3}, size_t{8}, bytes.size() / 2, bytes.size() - 1}) {
        // 3 ends inside the first word, 8 right after the number of entries, and the last length
        // lacks a single byte.
        SCOPED_TRACE(cut);
        BonusInventory damaged;
        kandrel::test::MemoryIn short_in(bytes.substr(0, cut));
        damaged.read(short_in.in);
        EXPECT_FALSE(short_in.in.good());
    }
}

TEST(Bonus, StoredFormOfOneBonus) {
    kandrel::test::MemoryOut out;
    HealAllBonus().save(out.out);
    EXPECT_EQ(out.bytes(), kandrel::test::Words({0, 0, 8}) + "heal_all");
    // The stored name is not taken: the kind keeps its own.
    CutBonus read;
    kandrel::test::MemoryIn in(kandrel::test::Words({0, 0, 6}) + "../../");
    read.load(in.in);
    EXPECT_TRUE(in.in.good());
    EXPECT_EQ(read.name(), "cut");
}

TEST(BonusCatalog, KindsEnabledSetAndStoredForm) {
    BonusCatalog catalog;
    EXPECT_EQ(catalog.kinds(), (std::vector<std::string>{"cut", "heal_all_ill", "heal_all"}));
    ASSERT_NE(catalog.find("heal_all"), nullptr);
    EXPECT_EQ(catalog.find("heal_all")->name(), "heal_all");
    EXPECT_EQ(catalog.find("gold"), nullptr);
    EXPECT_FALSE(catalog.has_elements());
    catalog.enable("heal_all");
    EXPECT_TRUE(catalog.is_enabled("heal_all"));
    EXPECT_FALSE(catalog.is_enabled("cut"));
    catalog.enable_all();
    kandrel::test::MemoryOut out;
    catalog.write(out.out);
    // After the leading 0 come the number of names, 3, and each name behind its length: 3, 8 and
    // 12. The names are sorted, unlike kinds(), which has heal_all_ill before heal_all.
    EXPECT_EQ(out.bytes(), kandrel::test::Words({0, 3, 3}) + "cut" + kandrel::test::Words({8}) + "heal_all" +
                               kandrel::test::Words({12}) + "heal_all_ill");
    BonusCatalog back;
    back.enable("stale");
    kandrel::test::MemoryIn in(out.bytes());
    back.read(in.in);
    EXPECT_EQ(back.enabled(), (std::set<std::string>{"cut", "heal_all", "heal_all_ill"}));
}

// A price missing from the element and a file that does not exist both give 0 rather than an
// error.
TEST(BonusPrices, FromALevelsFile) {
    const std::string dir = kandrel::test::MakeTempDir("prices");
    const std::string file = dir + "/levels.xml";
    kandrel::test::WriteFileBytes(file, "<root><bonus_price cut=\"40\" heal_all=\"120\"/></root>");
    const BonusPrices prices = BonusPrices::read(file);
    EXPECT_EQ(prices.price("cut"), 40);
    EXPECT_EQ(prices.price("heal_all"), 120);
    EXPECT_EQ(prices.price("heal_all_ill"), 0);
    EXPECT_EQ(BonusPrices::read(dir + "/missing.xml").price("cut"), 0);
}

TEST(BonusInventory, HostileRecordsFailCleanly) {
    using kandrel::test::Words;
    kandrel::test::MemoryOut null_bonus;
    zelvo::io::stream::write_shared_ptr(null_bonus.out, std::shared_ptr<Bonus>());
    kandrel::test::MemoryOut cut_bonus;
    // A valid reference, so the last two records can fail only because of their counts, 0 and -4.
    zelvo::io::stream::write_shared_ptr(cut_bonus.out, CutBonus().clone());
    const std::string cases[] = {
        // More entries than the shop could ever sell, a negative count, an entry whose bonus is
        // a null reference, entries of no bonus or fewer (a used one is dropped at 0).
        Words({0, 1 << 20}),
        Words({0, -5}),
        Words({0, 1, 3}) + "cut" + Words({0, 2}) + null_bonus.bytes(),
        Words({0, 1, 3}) + "cut" + Words({0, 0}) + cut_bonus.bytes(),
        Words({0, 1, 3}) + "cut" + Words({0, -4}) + cut_bonus.bytes(),
    };
    for (const std::string& bytes : cases) {
        // The inventory starts with one cut, so the failing read meets existing content. Which
        // entries remain is left open, but none may have a null bonus.
        BonusInventory inventory;
        inventory.add(CutBonus(), 1);
        kandrel::test::MemoryIn in(bytes);
        inventory.read(in.in);
        EXPECT_FALSE(in.in.good());
        for (const auto& [name, entry] : inventory.entries()) EXPECT_NE(entry.bonus, nullptr) << name;
    }
}
