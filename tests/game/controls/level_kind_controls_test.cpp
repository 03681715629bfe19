/*
 * Tests the controls that belong to particular kinds of level: the gauges of gathered flowers, the
 * sample picture of a puzzle, and the fairy with her six bindings. Solid pictures of known colours
 * and places stand in for the real skin, so a single pixel tells which part was drawn. The gauges
 * and the sample take their flowers from a cell skin, while the fairy is told of removed cells and
 * asks a built board about them. Her saved record is also written, read back and fed in damaged
 * forms.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/TextSpot.h"
#include "framework/plinth/Tooltip.h"
#include "game/board/BoardManager.h"
#include "game/board/CellSkin.h"
#include "game/controls/FairyControl.h"
#include "game/controls/GatheredFlowersControl.h"
#include "game/controls/GaugeDrawing.h"
#include "game/controls/ImageWithTextControl.h"
#include "game/controls/PuzzleSampleControl.h"
#include "game/descriptions/BoardMap.h"
#include "game/memory_streams.h"
#include "game/support/golden.h"
#include "game/support/test_level.h"
#include "hud_skin.h"

namespace {

using kandrel::test::HudSkin;
using kandrel::test::MemoryIn;
using kandrel::test::MemoryOut;
using kandrel::test::Words;
using zelvo::kandrel::CellIndex;
using zelvo::kandrel::CellSkin;
using zelvo::kandrel::CellType;
using zelvo::kandrel::FairyControl;
using zelvo::kandrel::GatheredFlowersControl;
using zelvo::plinth::Point;

constexpr uint32_t kBack = 0xFF808080u;
constexpr uint32_t kFill = 0xFF00C000u;
// Used for the gauge's front picture, which is fully transparent so that the pixel checks see the
// back and the fill beneath it.
constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kStand = 0xFF0000A0u;
constexpr uint32_t kFly = 0xFFA000A0u;

// An opaque picture drawn onto a clear target keeps 255/256 of each channel, truncated.
uint32_t Drawn(uint32_t colour) {
    // Alpha is set whole rather than scaled. A channel of 0x80 becomes 128 * 255 / 256 = 127, so
    // the grey back is read as 0xFF7F7F7F.
    uint32_t drawn = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) drawn |= (((colour >> shift) & 0xFFu) * 255 >> 8) << shift;
    return drawn;
}

// The steps never carry from one channel into the next for the eight kinds used: kind 0 is
// 0xFF100000 and kind 7 is 0xFF807070.
uint32_t FlowerColour(int kind) { return 0xFF100000u + static_cast<uint32_t>(kind) * 0x101010u; }
uint32_t BindColour(int binding) { return 0xFFF00000u + static_cast<uint32_t>(binding); }

// The cell skin "k" / "ks": 8 x 6 flowers with no gap, on a board of 80 x 60 at (200, 100).
std::vector<HudSkin::Picture> CellSkinPictures() {
    std::vector<HudSkin::Picture> pictures;
    static const char* const states[] = {"normal", "ill", "dead"};
    for (int kind = 0; kind < 8; ++kind) {
        for (const char* state : states) {
            // The ids count kinds from 1 while the code counts from 0, so kind 0 is found under
            // cell_type_1.
            pictures.push_back({"root/cell_skin/k/cell_type_" + std::to_string(kind + 1) + "/" + state, 8, 6,
                                FlowerColour(kind)});
        }
    }
    pictures.push_back({"root/cell_skin/cell_type_grass", 8, 6, 0xFF30C030u});
    for (const char* id : {"selection_up", "selection_down", "weed", "web", "ice", "butterfly",
                           "cut/selection_up", "cut/selection_down"}) {
        pictures.push_back({std::string("root/cell_skin/ks/") + id, 2, 2, 0xFFFFFFFFu});
    }
    return pictures;
}

std::vector<HudSkin::Picture> KindPictures() {
    std::vector<HudSkin::Picture> pictures = CellSkinPictures();
    pictures.push_back({"root/gc/back", 4, 10, kBack});
    pictures.push_back({"root/gc/fore", 4, 10, kClear});
    pictures.push_back({"root/gc/fill", 4, 10, kFill});
    pictures.push_back({"root/fairy/stand/red", 10, 10, kStand, 2});
    pictures.push_back({"root/fairy/fly/red", 10, 10, kFly, 2});
    for (int n = 0; n < FairyControl::kBindings; ++n)
        pictures.push_back({"root/fairy/bind_" + std::to_string(n + 1), 2, 2, BindColour(n)});
    return pictures;
}

std::string KindSkinXml() {
    std::string fairy =
        "<fairy position=\"100 50\" dimensions=\"40 30\"><stand position=\"0 0\"/>"
        "<fly position=\"12 0\"/>";
    // The first stand and fly elements give the places, this second pair the timing. Standing
    // loops, while the flight plays once for 0.5 s, the length the flying test waits out.
    fairy += "<stand><red play_time=\"0.4\" loop=\"true\"/></stand><fly><red play_time=\"0.5\"/></fly>";
    // Binding n stands at x = 4 * n, y = 20 and is two pixels wide, so neighbours leave a gap and
    // one pixel is enough to identify a place.
    for (int n = 0; n < FairyControl::kBindings; ++n)
        fairy += "<bind_" + std::to_string(n + 1) + " position=\"" + std::to_string(4 * n) + " 20\"/>";
    fairy += "</fairy>";
    return "<root><cell_skin><ks><cell dimensions=\"8 6\" offset=\"0 0\"/></ks></cell_skin>"
           "<gc position=\"10 20\" dimensions=\"30 10\"><p0 position=\"0 0\"/><p1 position=\"10 0\"/>"
           "<p2 position=\"20 0\"/><flower_image dimensions=\"2 2\"/></gc>"
           "<ps position=\"0 0\" dimensions=\"40 30\"/>" +
           fairy + "</root>";
}

// Draws the control with its own corner at (0, 0), so the pixel coordinates in the tests are
// relative to the control: the gauges placed at (10, 20) still start at x 0.
std::vector<uint32_t> Pixels(zelvo::plinth::Control& control, int width, int height) {
    Plinth::MemoryImage target;
    target.Allocate(width, height);
    Plinth::Graphics g(&target);
    control.draw_to(g, 0, 0);
    const uint32_t* bits = target.GetPixels();
    return {bits, bits + width * height};
}

// The pixels lie row by row. An x of width or more would read from a following row instead of
// failing, so callers must pass the width the picture was drawn with.
uint32_t At(const std::vector<uint32_t>& pixels, int width, int x, int y) {
    return pixels[static_cast<size_t>(y * width + x)];
}

// Tells a kind that has no slot, whose area is null, from a slot whose tooltip is missing or holds
// other content.
std::string HintOf(const zelvo::plinth::Control* area) {
    if (!area) return "<no slot>";
    auto tooltip = std::dynamic_pointer_cast<zelvo::plinth::Tooltip>(area->tooltip());
    auto* content =
        tooltip ? dynamic_cast<zelvo::kandrel::ImageWithTextControl*>(tooltip->content()) : nullptr;
    return content ? content->text().text() : "<none>";
}

class KindControlsTest : public ::testing::Test {
protected:
    HudSkin skin{KindPictures(),
                 {},
                 KindSkinXml(),
                 "<root><tooltips gather_flowers_hint=\"%gathered%/%max%\"/></root>"};
    // Declared after the skin because members are built in this order: the cell skin's ids must be
    // installed before it is made. It is also destroyed first.
    CellSkin cells{"k", "ks", {200, 100}, {80, 60}};
};

TEST(GaugeFill, RoundsAndStaysInsideTheGauge) {
    struct Case {
        int height, done, total, expected;
    };
    // The fill is height * done / total, rounded and kept between 0 and the height. So 10 * 2 / 3
    // = 6.67 gives 7, 5 of 4 would be 12.5 and stops at 10, and -1 of 4 stops at 0.
    const Case cases[] = {
        {10, 0, 4, 0},  {10, 1, 4, 3},                   // 2.5 rounds up
        {10, 2, 3, 7},  {10, 4, 4, 10}, {10, 0, 0, 10},  // nothing to count: full, not a division by zero
        {10, 5, 4, 10}, {10, -1, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zelvo::kandrel::gauge_fill_height(c.height, c.done, c.total), c.expected)
            << c.done << "/" << c.total;
    }
}

TEST_F(KindControlsTest, GatheredSlotsTakeTheSkinPlacesInTheOrderAdded) {
    GatheredFlowersControl control("root/gc", cells);
    EXPECT_EQ(control.position(), (Point{10, 20}));
    control.set_target(4);
    for (CellType type : {CellType(1), CellType(4), CellType(6)}) control.add_type(type);
    Point centre;
    ASSERT_TRUE(control.slot_centre(CellType(1), centre));
    // A centre is the slot's place plus half the 4 x 10 gauge, relative to the control and not to
    // the screen. The second slot at (10, 0) gives (12, 5).
    EXPECT_EQ(centre, (Point{2, 5}));
    ASSERT_TRUE(control.slot_centre(CellType(4), centre));
    EXPECT_EQ(centre, (Point{12, 5}));
    ASSERT_TRUE(control.slot_centre(CellType(6), centre));
    EXPECT_EQ(centre, (Point{22, 5}));
    EXPECT_FALSE(control.slot_centre(CellType(2), centre));
    // A kind without a slot counts as done and takes no counts. This is also how a kind looks once
    // it has left, so callers cannot tell the two apart by these calls.
    EXPECT_TRUE(control.is_done_type(CellType(2)));
    EXPECT_FALSE(control.add_count(CellType(2), 1));
    EXPECT_EQ(control.tooltip_area(CellType(6))->position(), (Point{20, 0}));
    EXPECT_EQ(control.tooltip_area(CellType(6))->size(), (Point{4, 10}));
}

TEST_F(KindControlsTest, GatheredCountsFillTheGaugeAndAKindLeavesAtTheTarget) {
    GatheredFlowersControl control("root/gc", cells);
    control.set_target(4);
    control.add_type(CellType(0));
    control.add_type(CellType(3));
    EXPECT_EQ(HintOf(control.tooltip_area(CellType(0))), "0/4");
    ASSERT_TRUE(control.add_count(CellType(0), 1));
    ASSERT_TRUE(control.add_count(CellType(3), 3));
    EXPECT_EQ(HintOf(control.tooltip_area(CellType(0))), "1/4");
    EXPECT_EQ(HintOf(control.tooltip_area(CellType(3))), "3/4");

    // Slot 0 at x 0: 3 of 10 rows filled (2.5 rounded); slot 1 at x 10: 8 rows. The flower's
    // 2 x 2 icon sits on the gauge's middle, under the fill.
    const std::vector<uint32_t> pixels = Pixels(control, 30, 10);
    // The gauge fills from the bottom: 3 rows of 10 cover y 7 to 9, so y 6 still shows the back.
    // In slot 1, 10 * 3 / 4 = 7.5 rounds to 8 rows, y 2 to 9.
    EXPECT_EQ(At(pixels, 30, 0, 6), Drawn(kBack));
    EXPECT_EQ(At(pixels, 30, 0, 7), Drawn(kFill));
    EXPECT_EQ(At(pixels, 30, 10, 1), Drawn(kBack));
    EXPECT_EQ(At(pixels, 30, 10, 2), Drawn(kFill));
    // The icon centred at (2, 5) covers x 1 and 2, so x 3 shows the back beside it.
    EXPECT_EQ(At(pixels, 30, 3, 5), Drawn(kBack));
    EXPECT_EQ(At(pixels, 30, 20, 9), 0u);  // no third slot
    kandrel::test::ExpectLikeGolden(pixels, 30, 10, "gathered_flowers.png");

    // The fourth flower reaches the target and removes the slot at once, so its hint area is gone
    // and its place draws nothing. The other kind, at 1 of 4, keeps the control as a whole
    // unfinished.
    ASSERT_TRUE(control.add_count(CellType(3), 1));
    EXPECT_TRUE(control.is_done_type(CellType(3)));
    EXPECT_EQ(control.tooltip_area(CellType(3)), nullptr);
    EXPECT_EQ(At(Pixels(control, 30, 10), 30, 10, 9), 0u);
    EXPECT_FALSE(control.is_done());
    // A kind that has left counts no more.
    EXPECT_FALSE(control.add_count(CellType(3), 1));
    // Counts may overshoot: 1 + 5 = 6 passes the target of 4 and still finishes the kind.
    ASSERT_TRUE(control.add_count(CellType(0), 5));
    EXPECT_TRUE(control.is_done());
}

TEST_F(KindControlsTest, GatheredWithTargetZeroIsDoneOnceCounted) {
    GatheredFlowersControl control("root/gc", cells);
    control.set_target(0);
    control.add_type(CellType(2));
    EXPECT_FALSE(control.is_done());
    // The target is compared only when a count arrives, so even a target of zero needs this count
    // of zero before the kind leaves.
    ASSERT_TRUE(control.add_count(CellType(2), 0));
    EXPECT_TRUE(control.is_done());
    // A slot added after a kind left takes the place it left: places follow the slots held.
    control.set_target(2);
    control.add_type(CellType(5));
    Point centre;
    ASSERT_TRUE(control.slot_centre(CellType(5), centre));
    EXPECT_EQ(centre, (Point{2, 5}));
    control.add_type(CellType(6));
    ASSERT_TRUE(control.slot_centre(CellType(6), centre));
    EXPECT_EQ(centre, (Point{12, 5}));
}

TEST_F(KindControlsTest, PuzzleSampleDrawsThePictureScaledToTheControl) {
    // The control is half the board's size: 8 x 6 cells become 4 x 3, odd rows shifted by half a
    // cell. Values 0 and 9 show nothing.
    zelvo::kandrel::BoardMap map;
    map.width = 3;
    map.height = 2;
    // The values run row by row: 1, 0, 8 and then 9, 3, 2. The second row is shifted by 2 pixels,
    // so its cells start at x 2, 6 and 10, end before x 14 and cover y 3 to 5.
    map.cells = {1, 0, 8, 9, 3, 2};
    zelvo::kandrel::PuzzleSampleControl sample("root/ps", map, cells);
    const std::vector<uint32_t> pixels = Pixels(sample, 40, 30);
    const auto shown = [&](int x, int y) { return At(pixels, 40, x, y) != 0u; };
    EXPECT_TRUE(shown(0, 0));
    EXPECT_TRUE(shown(3, 2));
    EXPECT_FALSE(shown(4, 0));  // value 0
    EXPECT_TRUE(shown(8, 0));
    EXPECT_TRUE(shown(11, 2));
    EXPECT_FALSE(shown(12, 0));
    EXPECT_FALSE(shown(2, 3));  // value 9, on the shifted row
    EXPECT_TRUE(shown(6, 3));
    EXPECT_TRUE(shown(13, 5));
    EXPECT_FALSE(shown(14, 5));
    EXPECT_FALSE(shown(0, 6));
    // The two rows of cells end at y 5, so the first 8 pixel rows hold the whole picture with a
    // margin.
    kandrel::test::ExpectLikeGolden({pixels.begin(), pixels.begin() + 40 * 8}, 40, 8, "puzzle_sample.png");

    // A picture shorter than its sizes draws what it holds.
    map.cells.resize(2);
    EXPECT_NE(At(Pixels(sample, 40, 30), 40, 0, 0), 0u);
}

// The fairy on a board whose fairy-bound cells are the six bindings' and one more at (0, 0).
class FairyTest : public ::testing::Test {
protected:
    // Writes 8 rows of 6 cells, each a kind number with an "f" behind it when fairy-bound. Column
    // 2 of row 3 gives (2 + 6) % 3 = 2 and so "2f". Neighbours within a row never share a kind.
    static std::string Board() {
        std::string picture;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 6; ++c) {
                const bool bound = (c == 0 && r == 0) || (c == 2 && r == 3) || (c == 5 && r == 3) ||
                                   (c == 5 && r == 5) || (c == 4 && r == 7) || (c == 3 && r == 7) ||
                                   (c == 2 && r == 5);
                picture += std::string(c ? " " : "") + std::to_string((c + 2 * r) % 3) + (bound ? "f" : "");
            }
            picture += "\n";
        }
        return picture;
    }

    // The board is built under the board's own skin, before the fairy's is loaded.
    struct BuiltWorld {
        explicit BuiltWorld(const std::string& picture) : world(picture) { world.level->build_board(); }
        kandrel::test::World world;
    };

    std::vector<bool> Bound(const FairyControl& fairy) const {
        std::vector<bool> bound;
        for (int n = 0; n < FairyControl::kBindings; ++n) bound.push_back(fairy.is_bound(n));
        return bound;
    }

    // The order of these members matters: the world builds its board, the HUD skin then replaces
    // the skin the board was built under, and the fairy last reads her pictures from it. Building
    // the board inside a constructor is what lets it happen between the members.
    BuiltWorld built{Board()};
    kandrel::test::World& world = built.world;
    HudSkin skin{KindPictures(), {}, KindSkinXml()};
    FairyControl fairy{"root/fairy", "red"};
};

TEST_F(FairyTest, TheSixBindingsBelongToTheirCells) {
    // Cells are column, then row. The last two both have no binding but differ on the board: (0,
    // 0) is fairy-bound there, (3, 3) is not.
    const std::pair<CellIndex, int> cells[] = {{{2, 3}, 0}, {{5, 3}, 1}, {{5, 5}, 2},  {{4, 7}, 3},
                                               {{3, 7}, 4}, {{2, 5}, 5}, {{0, 0}, -1}, {{3, 3}, -1}};
    for (const auto& [cell, binding] : cells)
        EXPECT_EQ(fairy.binding_of(cell), binding) << cell.col << cell.row;
    EXPECT_EQ(fairy.position(), (Point{100, 50}));
    EXPECT_EQ(fairy.design_position(), (Point{100, 50}));
    EXPECT_TRUE(fairy.is_standing());
    EXPECT_FALSE(fairy.is_flying());
}

TEST_F(FairyTest, RemovedBoundFlowersReleaseBindingsAndMakeHerFly) {
    zelvo::kandrel::BoardManager& board = world.board();
    // The test only reports the removal and takes no cell off the board itself, so the fairy can
    // still look up whether the cell was bound.
    fairy.on_cell_removed(board, {3, 3});  // not fairy-bound: nothing
    EXPECT_TRUE(fairy.is_standing());
    EXPECT_EQ(Bound(fairy), std::vector<bool>(6, true));

    fairy.on_cell_removed(board, {5, 5});
    EXPECT_TRUE(fairy.is_flying());
    EXPECT_FALSE(fairy.is_standing());
    EXPECT_EQ(Bound(fairy), (std::vector<bool>{true, true, false, true, true, true}));

    // A second removal during the flight releases its binding; the flight goes on from where it was.
    fairy.update(0.3f);
    fairy.on_cell_removed(board, {2, 3});
    EXPECT_EQ(Bound(fairy), (std::vector<bool>{false, true, false, true, true, true}));
    // Now 0.45 s into the flight. Had the second removal started it anew, only 0.25 s would have
    // passed after the next update and she would still be flying.
    fairy.update(0.15f);
    EXPECT_TRUE(fairy.is_flying());
    fairy.update(0.1f);  // 0.55 s: the 0.5 s flight is over
    EXPECT_FALSE(fairy.is_flying());
    EXPECT_TRUE(fairy.is_standing());

    // A bound cell off the six places: she flies, no binding goes.
    fairy.on_cell_removed(board, {0, 0});
    EXPECT_TRUE(fairy.is_flying());
    EXPECT_EQ(Bound(fairy), (std::vector<bool>{false, true, false, true, true, true}));
}

TEST_F(FairyTest, DrawsHerLookAndTheBindingsStillHeld) {
    std::vector<uint32_t> pixels = Pixels(fairy, 40, 30);
    // Standing covers x 0 to 9 and flying x 12 to 21, both above y 10, so the two looks never
    // overlap each other or the bindings at y 20.
    EXPECT_EQ(At(pixels, 40, 0, 0), Drawn(kStand));
    EXPECT_EQ(At(pixels, 40, 12, 0), 0u);
    for (int n = 0; n < FairyControl::kBindings; ++n)
        EXPECT_EQ(At(pixels, 40, 4 * n, 20), Drawn(BindColour(n)));

    // Cell (4, 7) holds binding 3, drawn at x 12. Binding 4 at x 16 must stay.
    fairy.on_cell_removed(world.board(), {4, 7});
    pixels = Pixels(fairy, 40, 30);
    EXPECT_EQ(At(pixels, 40, 0, 0), 0u);
    EXPECT_EQ(At(pixels, 40, 12, 0), Drawn(kFly));
    EXPECT_EQ(At(pixels, 40, 12, 20), 0u);  // binding 3
    EXPECT_EQ(At(pixels, 40, 16, 20), Drawn(BindColour(4)));
}

TEST_F(FairyTest, SavedRecordKeepsTheReleasedBindings) {
    fairy.on_cell_removed(world.board(), {5, 3});
    fairy.on_cell_removed(world.board(), {2, 5});
    MemoryOut saved;
    fairy.write(saved.out);
    // The cells by column, then row.
    const std::string bindings = Words({0, 6, 2, 3, 0, 2, 5, 5, 3, 7, 4, 4, 7, 3, 5, 3, 1, 5, 5, 2, 6});
    // After a leading 0 come the number of cells, 6, then column, row and binding for each, then
    // the number of bindings and one byte for each, 1 while held. Bindings 1 and 5 are the
    // released ones. The explicit length of 6 keeps the zero bytes in the string.
    EXPECT_EQ(saved.bytes(), bindings + std::string("\1\0\1\1\1\0", 6));

    FairyControl restored("root/fairy", "red");
    MemoryIn in(saved.bytes());
    restored.read(in.in);
    EXPECT_TRUE(in.in.good());
    EXPECT_EQ(Bound(restored), (std::vector<bool>{true, false, true, true, true, false}));
    EXPECT_EQ(restored.binding_of({4, 7}), 3);

    // The escaped count form reads the same.
    FairyControl escaped("root/fairy", "red");
    // A -2 where the count of bindings belongs means that the count follows as the next word. The
    // map before it has no cells.
    MemoryIn escaped_in(Words({0, 0, -2, 6}) + std::string("\0\1\1\1\1\1", 6));
    escaped.read(escaped_in.in);
    EXPECT_TRUE(escaped_in.in.good());
    EXPECT_EQ(Bound(escaped), (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(escaped.binding_of({2, 3}), -1);  // the saved map replaces the places
}

TEST_F(FairyTest, DamagedRecordsFailTheStreamAndChangeNothing) {
    // A new fairy holds six bindings, so these zero flags would show at once if a read applied
    // them before finding the damage.
    const std::string held(6, '\0');
    const std::string cases[] = {
        Words({0, 1, 2, 3, 6, 6}) + held,   // binding 6 does not exist
        Words({0, 1, 2, 3, -1, 6}) + held,  // nor -1
        Words({0, 0, 5}) + held,            // five bindings
        Words({0, 0, 7}) + held + "\0",     // seven
        Words({0, -7}),                     // a negative count
        Words({0, 0, 6}) + "\0\0",          // cut short
    };
    for (const std::string& bytes : cases) {
        FairyControl control("root/fairy", "red");
        MemoryIn in(bytes);
        control.read(in.in);
        EXPECT_FALSE(in.in.good());
        EXPECT_EQ(Bound(control), std::vector<bool>(6, true));
        // The map must survive as well: the first two records carry a cell map of their own that
        // lacks (5, 5).
        EXPECT_EQ(control.binding_of({5, 5}), 2);
    }
}

}  // namespace
