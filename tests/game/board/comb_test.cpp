/*
 * Checks the combs, which are flower shapes the player is asked to form: how they match a board,
 * compare, get created and drawn, and how a level's manager offers, stores and pays for them.
 * Matching tests need only a grid and its views; manager tests run in a World, which supplies a
 * level, a game holder and stepping. Random creation is tested under fixed seeds with wide bounds
 * on the counts. Stored combs refer to their game holder, so the holder is written and read before
 * them.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "game/board/BoardManager.h"
#include "game/board/CombPrices.h"
#include "game/board/CombProbabilities.h"
#include "game/board/CombsManager.h"
#include "game/board/GameHolder.h"
#include "game/board/LargeComb.h"
#include "game/board/PentaComb.h"
#include "game/board/QuadroComb.h"
#include "game/board/SmallComb.h"
#include "game/memory_streams.h"
#include "game/support/test_level.h"
#include "platform/system/crand.h"
#include "zelvo/stream_ptr.h"

using namespace zelvo::kandrel;
using kandrel::test::World;

namespace {

CellType K(int kind) { return static_cast<CellType>(kind); }

// "00 10 01|..." : each placement's cells as column and row digits.
std::string Matches(const Comb& comb, const CellViews& views) {
    // The list starts with a bogus placement at (9, 9). It would show up as "99" in the text if
    // find_matches added to the list instead of replacing its contents.
    std::list<CellList> out{{{9, 9}}};
    comb.find_matches(views, out);
    std::string text;
    for (const CellList& placement : out) {
        if (!text.empty()) text += "|";
        // The cells keep the order in which the comb lists them, so tests pin that order too.
        // Columns and rows have to stay below 10 to be readable as single digits.
        for (size_t i = 0; i < placement.size(); ++i) {
            text += (i ? " " : "") + std::to_string(placement[i].col) + std::to_string(placement[i].row);
        }
    }
    return text;
}

}  // namespace

TEST(Comb, ShapesMatchOnEvenAndOddRows) {
    struct Case {
        const char* name;
        std::shared_ptr<Comb> comb;
        const char* picture;
        const char* matches;
    };
    const std::weak_ptr<GameHolder> none;
    // The small triangle matches either way up, as the diamond shows. A quadro has its first kind
    // at top and bottom and its second in the middle pair; a penta has four of the first around
    // one of the second. A large comb is listed around its ring with the first two kinds
    // alternating, and the third kind comes last as the centre.
    const Case cases[] = {
        {"small, even row", std::make_shared<SmallComb>(K(1), none), "1 1 0\n 1 2 3", "00 10 01"},
        {"small, odd row", std::make_shared<SmallComb>(K(1), none), "0 2 3\n 1 1 4\n5 1 6", "01 11 12"},
        // Overlapping placements are all reported: two triangles of four 1s in a diamond.
        {"small, overlapping", std::make_shared<SmallComb>(K(1), none), "1 1 0\n 1 1 0", "10 01 11|00 10 01"},
        {"quadro, even row", std::make_shared<QuadroComb>(K(1), K(2), none), "0 1 0\n 2 2 0\n3 1 3",
         "10 01 11 12"},
        {"quadro, odd row", std::make_shared<QuadroComb>(K(1), K(2), none), "0 0 0\n 1 0 0\n2 2 0\n 1 0 0",
         "01 02 12 03"},
        {"penta, even row", std::make_shared<PentaComb>(K(1), K(2), none), "1 1 0\n 2 0 0\n1 1 0",
         "00 10 01 02 12"},
        {"penta, odd row", std::make_shared<PentaComb>(K(1), K(2), none), "0 0 0\n 1 1 0\n0 2 0\n 1 1 0",
         "01 11 12 03 13"},
        {"large, even row", std::make_shared<LargeComb>(K(1), K(2), K(3), none), "0 1 2\n 2 3 1\n0 1 2",
         "10 20 21 22 12 01 11"},
        {"large, odd row", std::make_shared<LargeComb>(K(1), K(2), K(3), none),
         "0 0 0\n 1 2 0\n2 3 1\n 1 2 0", "01 11 22 13 03 02 12"},
        // An ill flower serves; a dead one never does.
        {"ill", std::make_shared<SmallComb>(K(1), none), "1 1i 0\n 1 2 3", "00 10 01"},
        {"dead", std::make_shared<SmallComb>(K(1), none), "1 1d 0\n 1 2 3", ""},
        // Too small a board.
        {"one row", std::make_shared<SmallComb>(K(1), none), "1 1 1", ""},
        {"large on two columns", std::make_shared<LargeComb>(K(1), K(1), K(1), none), "1 1\n 1 1\n1 1", ""},
        {"quadro on two rows", std::make_shared<QuadroComb>(K(1), K(1), none), "1 1 1\n 1 1 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellGrid grid = kandrel::test::GridFromPicture(c.picture);
        CellViews views(grid, nullptr);
        EXPECT_EQ(Matches(*c.comb, views), c.matches);
    }
}

TEST(Comb, AnAnimatingFlowerDoesNotServe) {
    CellGrid grid = kandrel::test::GridFromPicture("1 1 0\n 1 2 3");
    CellViews views(grid, nullptr);
    // The grid is the one that matched in the first table case, so the held view alone makes the
    // match disappear.
    views.at(1, 0).hold();
    EXPECT_EQ(Matches(SmallComb(K(1), {}), views), "");
}

TEST(Comb, EqualityIsClassAndKinds) {
    const SmallComb a(K(1), {});
    EXPECT_TRUE(a.equals(SmallComb(K(1), {})));
    EXPECT_FALSE(a.equals(SmallComb(K(2), {})));
    EXPECT_TRUE(QuadroComb(K(1), K(2), {}).equals(QuadroComb(K(1), K(2), {})));
    // The order of kinds counts: swapping outer and middle flowers makes a different comb.
    EXPECT_FALSE(QuadroComb(K(1), K(2), {}).equals(QuadroComb(K(2), K(1), {})));
    // The same two kinds in another shape are not equal, so the class has to be compared as well.
    EXPECT_FALSE(QuadroComb(K(1), K(2), {}).equals(PentaComb(K(1), K(2), {})));
    // A comb about to be read asks for nothing.
    EXPECT_EQ(LargeComb().kind(2), cell_empty);
}

TEST(Comb, CreatorsDrawFromTheLevelsKinds) {
    // Without kinds to draw from, the creators return null instead of a comb.
    EXPECT_EQ(create_small_comb({}, {}), nullptr);
    EXPECT_EQ(create_large_comb({}, {}), nullptr);
    // With one kind the second and third kinds give up after 20 draws and stay the same.
    platform::CSrand(5);
    // Every draw returns the single kind, so an unlimited search for a different one would never
    // end.
    for (int i = 0; i < 10; ++i) {
        auto quadro = create_quadro_comb({K(4)}, {});
        auto penta = create_penta_comb({K(4)}, {});
        auto large = create_large_comb({K(4)}, {});
        EXPECT_EQ(quadro->kind(1), K(4));
        EXPECT_EQ(penta->kind(1), K(4));
        EXPECT_EQ(large->kind(2), K(4));
    }
    // With several, a quadro's two kinds differ and a large comb's centre differs from its ring.
    platform::CSrand(7);
    // The expected share is 3/4 + 1/4 * 1/3 = 5/6, or about 167 of 200 rings.
    int same_ring = 0;
    for (int i = 0; i < 200; ++i) {
        auto quadro = create_quadro_comb({K(0), K(1), K(2)}, {});
        EXPECT_NE(quadro->kind(0), quadro->kind(1));
        auto large = create_large_comb({K(0), K(1), K(2)}, {});
        EXPECT_NE(large->kind(2), large->kind(0));
        EXPECT_NE(large->kind(2), large->kind(1));
        same_ring += large->kind(0) == large->kind(1);
    }
    // Three quarters of the rings are one kind, and a third of the rest by chance.
    EXPECT_GT(same_ring, 140);
    EXPECT_LT(same_ring, 190);
}

TEST(CombProbabilities, FromALevelsFile) {
    const std::string dir = kandrel::test::MakeTempDir("combs");
    struct Case {
        const char* name;
        const char* xml;
        size_t entries;
        const char* always;  // the one class every order gets, or "" for none at all
    };
    // An attribute that is absent adds no entry, and a table without entries creates no comb. With
    // one entry the random draw has no influence on the class.
    const Case cases[] = {
        {"only large", "<root><comb_prob large=\"2.5\"/></root>", 1, "class zelvo::kandrel::LargeComb"},
        {"none present", "<root><comb_prob/></root>", 0, ""},
        {"no element", "<root/>", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kandrel::test::WriteFileBytes(dir + "/levels.xml", c.xml);
        const CombProbabilities table({}, dir + "/levels.xml");
        EXPECT_EQ(table.size(), c.entries);
        for (int i = 0; i < 20; ++i) {
            const std::shared_ptr<Comb> comb = table.create_comb({K(0), K(1)});
            // A null comb becomes an empty string here, since typeid on a dereferenced null
            // pointer would throw.
            EXPECT_EQ(comb ? zelvo::runtime_class_name(typeid(*comb)) : std::string(), c.always);
        }
    }
    // A file that does not exist gives an empty table, not an error.
    EXPECT_EQ(CombProbabilities({}, dir + "/missing.xml").size(), 0u);
    // The weights are walked in the file's order of shapes: small, quadro, penta, large.
    kandrel::test::WriteFileBytes(
        dir + "/levels.xml", "<root><comb_prob large=\"1\" small=\"1\" quadro=\"0\" penta=\"2\"/></root>");
    const CombProbabilities table({}, dir + "/levels.xml");
    // The weights are relative and need not add up to 1 or 100: 1 + 0 + 2 + 1 = 4.
    EXPECT_FLOAT_EQ(table.total(), 4.0f);
    platform::CSrand(3);
    int small = 0, quadro = 0, penta = 0, large = 0;
    for (int i = 0; i < 400; ++i) {
        const std::shared_ptr<Comb> comb = table.create_comb({K(0), K(1)});
        // A cast of a null comb is null too and counts as nothing, so the sum checked below would
        // reveal any order that got no comb.
        small += dynamic_cast<SmallComb*>(comb.get()) != nullptr;
        quadro += dynamic_cast<QuadroComb*>(comb.get()) != nullptr;
        penta += dynamic_cast<PentaComb*>(comb.get()) != nullptr;
        large += dynamic_cast<LargeComb*>(comb.get()) != nullptr;
    }
    EXPECT_EQ(quadro, 0);
    EXPECT_EQ(small + penta + large, 400);
    // Penta holds 2 of the 4 parts, so 400 orders give about 200; small holds 1 part and gives
    // about 100.
    EXPECT_NEAR(penta, 200, 40);
    EXPECT_NEAR(small, 100, 30);
    // The generator's largest draw lands on the total itself, past every entry: no comb.
    platform::CSrand(30091);
    EXPECT_EQ(table.create_comb({K(0), K(1)}), nullptr);
    platform::CSrand(30091);
    // Confirms that this seed really yields the largest draw first. It is set a second time
    // because create_comb has already used up that draw.
    ASSERT_EQ(platform::CRand(), platform::kCRandMax);
}

TEST(CombPrices, FromALevelsFile) {
    const std::string dir = kandrel::test::MakeTempDir("prices");
    kandrel::test::WriteFileBytes(
        dir + "/levels.xml",
        "<root><comb_price small=\"5\" quadro=\"12\" large=\"40\" butterfly=\"3\"/></root>");
    const CombPrices prices = CombPrices::read(dir + "/levels.xml");
    EXPECT_EQ(prices.small, 5);
    EXPECT_EQ(prices.quadro, 12);
    // A price missing from the element reads as 0, and so does one from a missing file.
    EXPECT_EQ(prices.penta, 0);
    EXPECT_EQ(prices.large, 40);
    EXPECT_EQ(prices.butterfly, 3);
    EXPECT_EQ(CombPrices::read(dir + "/missing.xml").large, 0);
}

TEST(CombsManager, BudgetAndIdentity) {
    // The second argument is the level's comb budget, which limits how many combs can be on offer.
    World world("1 2", 2);
    CombsManager& combs = world.level->combs_manager();
    auto a = std::make_shared<SmallComb>(K(1), world.game.holder());
    auto b = std::make_shared<SmallComb>(K(1), world.game.holder());
    auto c = std::make_shared<QuadroComb>(K(1), K(2), world.game.holder());
    EXPECT_TRUE(combs.is_empty());
    combs.add(a);
    combs.add(a);  // the same object is never on offer twice
    EXPECT_EQ(combs.combs().size(), 1u);
    // An equal comb is accepted as long as it is a different object; only the same object is
    // refused.
    combs.add(b);
    combs.add(c);  // the budget is full
    // The third comb was dropped without an error and the earlier ones kept their order.
    EXPECT_EQ(combs.combs(), (std::list<std::shared_ptr<Comb>>{a, b}));
    EXPECT_FALSE(combs.has_free_place());
    // The lookup compares class and kinds, so a temporary comb that was never added is found.
    // Removal goes by object identity instead.
    EXPECT_TRUE(combs.contains(SmallComb(K(1), {})));
    EXPECT_FALSE(combs.contains(*c));
    // remove takes out only the object given, though b equals a.
    EXPECT_TRUE(combs.remove(a));
    // A second removal finds nothing and returns false; matching by equality would have taken b
    // out.
    EXPECT_FALSE(combs.remove(a));
    EXPECT_EQ(combs.combs(), (std::list<std::shared_ptr<Comb>>{b}));

    World none("1 2", 0);
    none.level->combs_manager().add(a);
    EXPECT_TRUE(none.level->combs_manager().is_empty());
}

TEST(CombsManager, StoredWithCombsByClassNameAndReadBack) {
    World world("1 2", 3);
    CombsManager& combs = world.level->combs_manager();
    combs.add(std::make_shared<LargeComb>(K(1), K(2), K(3), world.game.holder()));
    combs.add(std::make_shared<SmallComb>(K(4), world.game.holder()));
    kandrel::test::MemoryOut out;
    // The holder goes first so that the combs after it can refer to it. The reading side has to
    // keep the same order.
    zelvo::io::stream::write_shared_ptr(out.out, world.game.holder());
    combs.write(out.out);
    const std::string bytes = out.bytes();
    for (const char* name : {"class zelvo::kandrel::GameHolder", "class zelvo::kandrel::LargeComb",
                             "class zelvo::kandrel::SmallComb"}) {
        EXPECT_NE(bytes.find(name), std::string::npos) << name;
    }
    // The budget is the last word of the record, four bytes long.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), kandrel::test::Words({3}));

    World other("1 2", 0);
    kandrel::test::MemoryIn in(bytes);
    // The combs hold their holder weakly, so this pointer has to stay in scope or the lock checked
    // below would return null.
    const auto holder = zelvo::io::stream::read_shared_ptr<GameHolder>(in.in);
    other.level->combs_manager().read(in.in);
    ASSERT_TRUE(in.in.good());
    const auto& read = other.level->combs_manager().combs();
    // Both combs are taken although this level started with a budget of 0; the stored budget of 3
    // replaces it.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read.front()->equals(LargeComb(K(1), K(2), K(3), {})));
    EXPECT_TRUE(read.back()->equals(SmallComb(K(4), {})));
    EXPECT_EQ(read.front()->holder().lock(), holder);
    EXPECT_EQ(other.level->combs_manager().budget(), 3);

    // Truncated anywhere, the read fails and nothing half-read is offered.
    for (size_t cut = 1; cut < bytes.size(); cut += 7) {
        World damaged("1 2", 0);
        kandrel::test::MemoryIn short_in(bytes.substr(0, cut));
        // The result is not needed. The call moves the stream past the holder, or leaves it failed
        // when the cut falls earlier, and the manager's read must then leave it failed.
        zelvo::io::stream::read_shared_ptr<GameHolder>(short_in.in);
        damaged.level->combs_manager().read(short_in.in);
        EXPECT_FALSE(short_in.in.good()) << cut;
    }
}

TEST(Comb, PictureOfTheShapeFromTheLevelsSkin) {
    World world("1 2");
    SmallComb comb(K(1), world.game.holder());
    // The picture does not exist until build_image is called, and the width is 0 until then.
    EXPECT_EQ(comb.width(), 0);
    comb.build_image();
    // The shape is 80 x 60: the upper cell half a cell in, the lower two side by side.
    const float scale = Comb::comb_scale();
    // The sides are scaled and rounded to the nearest whole pixel.
    ASSERT_EQ(comb.width(), static_cast<int>(80 * scale + 0.5f));
    ASSERT_EQ(comb.height(), static_cast<int>(60 * scale + 0.5f));
    Plinth::MemoryImage& picture = *comb.picture();
    // Takes a point in the unscaled 80 x 60 shape and looks up the matching pixel of the scaled
    // picture, so the points below hold for any scale.
    const auto pixel = [&](float x, float y) {
        return picture
            .GetPixels()[static_cast<int>(y * scale) * picture.GetWidth() + static_cast<int>(x * scale)];
    };
    // The flower's 0x202020 as two normal blends onto clear pixels leave it.
    const uint32_t flower = 0xFF1E1E1Eu;
    // The expected blend result depends on this source colour; if the test skin changes, this
    // check fails first and shows why.
    ASSERT_EQ(kandrel::test::TestCellSkin::FlowerColour(1), 0xFF202020u);
    // Cells are 40 wide and the upper one spans x from 20 to 60, so the points at 5 and 75 beside
    // it have to stay clear.
    EXPECT_EQ(pixel(5, 10), 0u);
    EXPECT_EQ(pixel(75, 10), 0u);
    EXPECT_EQ(pixel(40, 10), flower);
    EXPECT_EQ(pixel(10, 45), flower);
    EXPECT_EQ(pixel(70, 45), flower);
}

TEST(Comb, ScaleFromTheSkinAndOneWithoutAUsableScale) {
    const std::string dir = kandrel::test::MakeTempDir("scale");
    struct Case {
        const char* xml;
        float scale;
    };
    // A scale of 0 would leave pictures without any size, so it counts as absent and gives 1. The
    // null skin checked last gets the same default.
    const Case cases[] = {
        {"<root><combs scale=\"0.75\"/></root>", 0.75f},
        {"<root><combs scale=\"0\"/></root>", 1.0f},
        {"<root/>", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        kandrel::test::WriteFileBytes(dir + "/skin.xml", c.xml);
        const zelvo::plinth::Skin skin(nullptr, dir + "/skin.xml", dir + "/none.xml", "en");
        EXPECT_FLOAT_EQ(Comb::comb_scale_of(&skin), c.scale);
    }
    EXPECT_FLOAT_EQ(Comb::comb_scale_of(nullptr), 1.0f);
}

TEST(CombsManager, HostileRecordsFailCleanly) {
    using kandrel::test::Words;
    kandrel::test::MemoryOut null_comb;
    zelvo::io::stream::write_shared_ptr(null_comb.out, std::shared_ptr<Comb>());
    // The first record promises 100000 combs and then ends. The second gives a negative count in
    // the escaped form. The third is complete down to its budget of 5, so only the null comb
    // itself can make the read fail.
    const std::string cases[] = {
        Words({0, 100000}),
        Words({0, -2, -1}),
        // A null comb on offer.
        Words({0, 1}) + null_comb.bytes() + Words({5}),
    };
    for (const std::string& bytes : cases) {
        World world("1 2", 1);
        kandrel::test::MemoryIn in(bytes);
        // The stream has no exception mask here, so a bad record must show up in its state and not
        // as a throw.
        world.level->combs_manager().read(in.in);
        EXPECT_FALSE(in.in.good());
        EXPECT_TRUE(world.level->combs_manager().is_empty());
    }
}

// Each of the n cells pays 10 * n, so a shape earns 10 * n * n: 90 for the small comb, 160 for the
// quadro, 250 for the penta and 490 for the large one.
TEST(CombsManager, EveryShapeFoundOnTheBoardIsPaidTenTimesItsSizeACell) {
    struct Case {
        const char* name;
        std::shared_ptr<Comb> comb;
        const char* picture;
        int cells;
    };
    const std::weak_ptr<GameHolder> none;
    const Case cases[] = {
        {"small", std::make_shared<SmallComb>(K(1), none), "1 1 0\n 1 2 3", 3},
        {"quadro", std::make_shared<QuadroComb>(K(1), K(2), none), "0 1 0\n 2 2 0\n3 1 3", 4},
        {"penta", std::make_shared<PentaComb>(K(1), K(2), none), "1 1 0\n 2 0 0\n1 1 0", 5},
        {"large", std::make_shared<LargeComb>(K(1), K(2), K(3), none), "0 1 2\n 2 3 1\n0 1 2", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(c.picture, 1);
        // None of these kinds is asked for by a comb in the table.
        world.level->deal_.deal({4, 5, 6, 7});
        world.level->combs_manager().add(c.comb);
        struct Removed : GameEventsListener {
            void on_cell_removed(BoardManager&, const CellIndex&) override { ++count; }
            int count = 0;
        } removed;
        world.game.listeners().add_listener(&removed);
        // The comb is already on offer when the board is built, so the first step can find and pay
        // for it.
        world.level->build_board();
        world.step();
        EXPECT_EQ(world.game.stat().points(), 10 * c.cells * c.cells);
        EXPECT_EQ(world.level->stat().combs(), 1);
        // A comb that was formed uses up its place in the budget, which falls from 1 to 0.
        EXPECT_EQ(world.level->combs_manager().budget(), 0);
        // Its flowers go at once, in the next step.
        EXPECT_EQ(removed.count, 0);
        world.step();
        EXPECT_EQ(removed.count, c.cells);
        // The listener was declared after the world and is destroyed before it, so it has to be
        // taken off the list first or the world would keep a dangling pointer.
        world.game.listeners().remove_listener(&removed);
    }
}
