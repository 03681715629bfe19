/*
 * Plays the board control through a simulated pointer: a move picks the three cells that meet
 * nearest the cursor, and a press then turns them or goes to an armed bonus. Turns are animated,
 * so the world must settle before its picture is compared. The tests also cover the cases where a
 * press must change nothing, and the last one compares the drawn board and selection with a stored
 * image.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "game/board/BoardSelection.h"
#include "game/board/Bonus.h"
#include "game/board/SimpleBoardIniter.h"
#include "game/controls/BoardControl.h"
#include "game/support/golden.h"
#include "game/support/test_level.h"
#include "pointer.h"
#include "platform/system/crand.h"

namespace {

using kandrel::test::World;
using zelvo::kandrel::BoardControl;
using zelvo::kandrel::BoardManager;
using zelvo::kandrel::CellList;
using zelvo::plinth::Control;
using zelvo::plinth::Point;

// A bonus that notes the cells it is used on.
class ProbeBonus : public zelvo::kandrel::Bonus {
public:
    ProbeBonus() : Bonus("probe") {}
    bool is_global() const override { return false; }
    // The copy starts with an empty list, so uses of a clone would not show up in the original.
    std::shared_ptr<Bonus> clone() const override { return std::make_shared<ProbeBonus>(); }
    // Only notes the cells and leaves the board alone, so any change in the picture must come from
    // a turn.
    void apply(BoardManager&, const CellList& cells) override { uses.push_back(cells); }
    std::vector<CellList> uses;
};

// The board control of a world's board, where the level puts it: at the skin's board origin
// with the board's size. The player's pointer reaches it as the framework's dispatch hands it
// events.
struct Played {
    // The control works on the board built inside world, so world must stay declared before it:
    // members are initialised in that order and destroyed in reverse.
    explicit Played(const std::string& picture) : world(picture), control(world.level->build_board()) {
        control.set_position({100, 50});
        control.set_size({400, 300});
    }
    // Answer what the control answered: the board never takes an event for itself.
    bool move_to(Point at) { return pointer.move_to(control, at); }
    // A non-null earlier control stands for one that has already handled this press.
    bool select(Control* earlier = nullptr) { return pointer.select(control, earlier); }
    bool context() { return pointer.context(control); }

    World world;
    BoardControl control;
    kandrel::test::Pointer pointer;
};

TEST(BoardControl, ThePointerSelectsAndTheButtonsTurn) {
    struct Case {
        const char* name;
        Point cursor;
        bool context;
        const char* after;
    };
    // Cursors are in screen coordinates. With the control at (100, 50) and cells of 40 x 30, (140,
    // 80) is board point (40, 30), where (0, 0), (1, 0) and (0, 1) meet. Select turns them
    // clockwise: 0 goes right, 1 goes down and 3 goes up to the corner. Context turns them the
    // other way.
    const Case cases[] = {
        {"two on top, select", {140, 80}, false, "3 0 2\n 1 4 5\n6 7 0\n"},
        {"two on top, context", {140, 80}, true, "1 3 2\n 0 4 5\n6 7 0\n"},
        {"one on top, select", {160, 80}, false, "0 3 2\n 4 1 5\n6 7 0\n"},
        {"one on top of an odd row, context", {140, 110}, true, "0 1 2\n 7 4 5\n3 6 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played played("0 1 2\n 3 4 5\n6 7 0");
        EXPECT_FALSE(played.move_to(c.cursor));
        EXPECT_TRUE(played.control.selection().has_selection());
        EXPECT_FALSE(c.context ? played.context() : played.select());
        ASSERT_TRUE(played.world.settle());
        EXPECT_EQ(played.world.picture(), c.after);
    }
}

TEST(BoardControl, NothingTurnsWithoutASelectionOrWhenAnotherControlHadThePress) {
    Played played("0 1 2\n 3 4 5\n6 7 0");
    const std::string start = played.world.picture();
    auto bonus = std::make_shared<ProbeBonus>();
    // The pointer has not moved over the board yet, so there is no selection for either button or
    // for the bonus armed next.
    played.select();
    played.context();
    played.control.set_armed_bonus(bonus, nullptr);
    played.select();
    EXPECT_TRUE(bonus->uses.empty());
    // Disarmed again so that the presses below would turn cells if they got through, and not be
    // taken by the bonus.
    played.control.set_armed_bonus(nullptr, nullptr);

    played.move_to({140, 80});
    played.select(&played.control);  // already handled
    // Leaving the board clears the selection, so a press outside turns nothing.
    played.move_to({90, 80});
    EXPECT_FALSE(played.control.selection().has_selection());
    played.select();
    ASSERT_TRUE(played.world.settle());
    EXPECT_EQ(played.world.picture(), start);
}

TEST(BoardControl, AnArmedBonusIsUsedByASelectAndDisarmedByAContext) {
    Played played("0 1 2\n 3 4f 5\n6 7 0");
    const std::string start = played.world.picture();
    auto bonus = std::make_shared<ProbeBonus>();
    int used = 0;
    played.control.set_armed_bonus(bonus, [&used] { ++used; });
    // This is board point (60, 60), shared by (0, 1), (1, 1) and (1, 2), so one bound flower among
    // the three is enough for a refusal.
    played.move_to({160, 110});  // (1, 1) is fairy-bound: the bonus refuses it and stays armed
    played.select();
    EXPECT_TRUE(bonus->uses.empty());
    EXPECT_EQ(played.control.armed_bonus(), bonus);

    played.move_to({140, 80});
    CellList cells;
    // Taken before the press, to compare with the cells the bonus receives, order included.
    ASSERT_TRUE(played.control.selection().selected_cells(cells));
    played.select();
    EXPECT_EQ(bonus->uses, (std::vector<CellList>{cells}));
    EXPECT_EQ(used, 1);
    // A successful use disarms the bonus, which is why it has to be armed again for the next part.
    EXPECT_EQ(played.control.armed_bonus(), nullptr);

    played.control.set_armed_bonus(bonus, [&used] { ++used; });
    // Disarming by context neither applies the bonus nor runs the callback, so both counts stay at
    // 1. The press is spent on that and does not turn the selection.
    played.context();
    EXPECT_EQ(played.control.armed_bonus(), nullptr);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(bonus->uses.size(), 1u);
    ASSERT_TRUE(played.world.settle());
    EXPECT_EQ(played.world.picture(), start);  // neither press turned anything
}

TEST(BoardControl, TheRotateFilterIsAskedOnlyForIllFlowers) {
    struct Case {
        const char* picture;
        bool asked;
        const char* after;
    };
    const Case cases[] = {
        {"0 1 2\n 3 4 5\n6 7 0", false, "3 0 2\n 1 4 5\n6 7 0\n"},   // turns although it would refuse
        {"0 1i 2\n 3 4 5\n6 7 0", true, "0 1i 2\n 3 4 5\n6 7 0\n"},  // refused: nothing turns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        Played played(c.picture);
        int asked = 0;
        played.control.set_rotate_filter([&asked](BoardManager&, const CellList& cells) {
            // The filter gets the whole selection, not just the ill flower.
            EXPECT_EQ(cells.size(), 3u);
            ++asked;
            // It refuses every time, so a turn in the picture means that the filter was not
            // consulted.
            return false;
        });
        played.move_to({140, 80});
        played.select();
        ASSERT_TRUE(played.world.settle());
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        EXPECT_EQ(played.world.picture(), c.after);
    }
}

TEST(BoardControl, ASeededBoardWithItsSelectionDrawsLikeItsGolden) {
    constexpr int kWidth = 230;
    constexpr int kHeight = 140;
    // The zeros only give the board its shape; the initer below fills the cells from the
    // generator.
    World world("0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0");
    world.description.flowers_count = 4;
    // Seeded before the generator is made, because choosing the four kinds already draws from the
    // sequence and the stored image depends on it.
    platform::CSrand(77);
    world.level->use_simple_generator(world.description);
    zelvo::kandrel::SimpleBoardIniter(world.description, world.level->generator()).init(world.level->cells());
    BoardControl control(world.level->build_board());
    control.set_position({100, 50});
    control.set_size({400, 300});
    ASSERT_TRUE(world.settle());
    // The pointer is a temporary, but the selection stays in the control and is drawn with the
    // board. The cursor is at board point (120, 30), between (2, 0), (3, 0) and (2, 1).
    kandrel::test::Pointer().move_to(control, {220, 80});

    Plinth::MemoryImage target;
    target.Allocate(kWidth, kHeight);
    {
        Plinth::Graphics g(&target);
        // Drawn at the image's origin, not at the control's screen position, so the target needs
        // to hold little more than the 220 x 120 pixels of the cells.
        control.draw_to(g, 0, 0);
    }
    const uint32_t* bits = target.GetPixels();
    kandrel::test::ExpectLikeGolden({bits, bits + kWidth * kHeight}, kWidth, kHeight, "board_control.png");
}

}  // namespace
