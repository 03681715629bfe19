/*
 * Checks how the board is drawn: pictures and measures read from a skin, highlights derived from
 * flower pictures, the draw calls of cell views, and the back board's pixels. A CellSkinPack comes
 * first in each test that needs pictures, because its constructor loads the skin that CellSkin
 * then reads. Views draw into a RecordingImage, whose log of calls is compared as text, while
 * highlights and the back board are compared pixel by pixel.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../engine/graphics/test_helpers.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/BackBoard.h"
#include "game/board/CellSkin.h"
#include "game/board/CellViews.h"
#include "game/board/FloatPointsFont.h"
#include "game/board/cell_skin_pack.h"
#include "platform/system/crand.h"
#include "support/board_picture.h"
#include "game/error_of.h"
#include "zelvo/failure.h"

using namespace zelvo::kandrel;
using kandrel::test::CellSkinPack;
using kandrel::test::ErrorOf;
using kandrel::test::GridFromPicture;
using zelvo::plinth::Point;

namespace {

// Pixels are stored row by row, so the index is y * width + x. There is no bounds check; callers
// keep x and y inside the image.
uint32_t At(Plinth::MemoryImage& image, int x, int y) { return image.GetPixels()[y * image.GetWidth() + x]; }

// Every channel within one step.
bool Near(uint32_t a, uint32_t b) {
    // Channels are taken apart before subtracting, so a difference in one cannot borrow from the
    // next. 0x10 against 0x0F passes, 0x10 against 0x0E does not.
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

}  // namespace

TEST(CellSkin, ReadsItsPicturesAndMeasuresFromTheSkin) {
    CellSkinPack pack;
    const CellSkin big("garden", "big", {3, 4}, {400, 300});
    EXPECT_EQ(big.cell_size(), (Point{50, 40}));
    EXPECT_EQ(big.gap(), (Point{2, 4}));
    EXPECT_EQ(big.half_cell_width(), 25);
    // A column step is 50 + 2 = 52 and a row step 40 + 4 = 44, so (1, 1) lies at 52 + 25 = 77 and
    // 44. The board origin (3, 4) is not included.
    EXPECT_EQ(big.cell_position(1, 1), (Point{77, 44}));  // odd rows shift by half a cell
    EXPECT_EQ(big.cell_position(2, 2), (Point{104, 88}));
    EXPECT_EQ(big.board_origin(), (Point{3, 4}));
    EXPECT_EQ(big.board_size(), (Point{400, 300}));

    const CellSkin small("garden", "small", {0, 0}, {0, 0});
    // Kinds count from 0 while the picture names count from 1, so kind 2 reads cell_type_3.
    EXPECT_EQ(small.flower_image(2, state_ill), pack.image("root/cell_skin/garden/cell_type_3/ill"));
    EXPECT_EQ(small.image_for_cell(Cell(cell_grass)), pack.image("root/cell_skin/cell_type_grass"));
    EXPECT_EQ(small.image_for_cell(Cell()), nullptr);
    // The kinds run from 0 to 7; one past the end gives null rather than an error.
    EXPECT_EQ(small.flower_image(8, state_normal), nullptr);
    EXPECT_EQ(small.weed_image(), pack.image("root/cell_skin/small/weed"));
    EXPECT_EQ(small.butterfly_image(), pack.image("root/cell_skin/small/butterfly"));
    EXPECT_EQ(small.selection_image(1), pack.image("root/cell_skin/small/selection_down"));
    EXPECT_EQ(small.selection_image(2), nullptr);
    // The skin file writes one offset as "0 -2" and the other as "0,4", so both a space and a
    // comma must separate the numbers.
    EXPECT_EQ(small.selection_offset(0), (Point{0, -2}));
    EXPECT_EQ(small.selection_offset(1), (Point{0, 4}));
    // An unknown direction gives a null picture but raises when its offset is asked for.
    EXPECT_EQ(ErrorOf([&] { small.selection_offset(2); }), "Unknown selection dir");
    EXPECT_EQ(small.mode_selection_image(0, "cut"), pack.image("root/cell_skin/small/cut/selection_up"));
    // A mode for which the skin has no pictures gives null, unlike a missing basic picture, which
    // makes the constructor raise.
    EXPECT_EQ(small.mode_selection_image(0, "heal_all"), nullptr);
}

TEST(CellSkin, APictureTheSkinLacksRaises) {
    // Passing false leaves out the butterfly pictures. The constructor has to raise by itself,
    // since nothing asks for a picture afterwards.
    CellSkinPack pack(false);
    EXPECT_THROW(CellSkin("garden", "small", {0, 0}, {0, 0}), Plinth::ResourceManagerException);
}

TEST(CellSkin, HighlightsOfIllAndDeadFlowersAreMadeOnce) {
    CellSkinPack pack;
    const CellSkin skin("garden", "small", {0, 0}, {0, 0});
    Cell cell(static_cast<CellType>(3));
    // A normal flower has no highlight; only the ill and dead states give one below.
    EXPECT_EQ(skin.highlight_image(cell), nullptr);
    cell.set_state(state_ill);
    auto* ill = static_cast<Plinth::MemoryImage*>(skin.highlight_image(cell));
    ASSERT_NE(ill, nullptr);
    // The second request returns the same object, so the picture is kept and not built again.
    EXPECT_EQ(skin.highlight_image(cell), ill);
    // The alpha is a third of the flower's own, rounded down: 255 / 3 = 85 = 0x55 here, and 128 /
    // 3 = 42 = 0x2A in the next check.
    EXPECT_EQ(At(*ill, 3, 3), 0x55FF0000u);  // opaque: red at a third
    EXPECT_EQ(At(*ill, 2, 0), 0x2AFF0000u);  // alpha 128 is inside the shape
    EXPECT_EQ(At(*ill, 1, 0), 0u);           // 127 is not
    EXPECT_EQ(At(*ill, 0, 0), 0u);
    cell.set_state(state_dead);
    auto* dead = static_cast<Plinth::MemoryImage*>(skin.highlight_image(cell));
    ASSERT_NE(dead, nullptr);
    EXPECT_NE(dead, ill);
    // A dead flower's highlight is black at half the alpha: 255 / 2 gives 127 = 0x7F.
    EXPECT_EQ(At(*dead, 3, 3), 0x7F000000u);
    EXPECT_EQ(At(*dead, 1, 0), 0u);
}

TEST(CellView, ScaleAndAlphaTable) {
    CellSkinPack pack;
    const CellSkin skin("garden", "small", {0, 0}, {0, 0});
    struct Case {
        const char* token;
        float alpha, scale;
        std::vector<std::string> log;
    };
    // A log line holds the call, its target, the source rectangle and the colour. Unscaled
    // pictures are blitted and scaled ones stretched. An overlay such as weed follows its flower
    // at the same place. Half opacity arrives as 128, not the 127 that cutting off 127.5 would
    // give.
    const Case cases[] = {
        {".W", 1.0f, 1.0f, {}},  // an empty cell draws nothing, not even its overlay
        {"1", 0.0f, 1.0f, {}},
        {"1", 1.0f, 0.0f, {}},
        {"1", 1.0f, 1.0f, {"Blit 20,10 (0,0,6,6) #255.255.255.255 0"}},
        {"1W",
         1.0f,
         1.0f,
         {"Blit 20,10 (0,0,6,6) #255.255.255.255 0", "Blit 20,10 (0,0,6,6) #255.255.255.255 0"}},
        // 6 * 1.5 + 0.5 = 9 pixels, centred with a half of -3 / 2 rounded toward zero.
        {"1", 1.0f, 1.5f, {"Stretch (19,9,9,9) (0,0,6,6) (0,0,64,64) #255.255.255.255"}},
        {"1", 0.5f, 1.0f, {"Blit 20,10 (0,0,6,6) #255.255.255.128 0"}},
        // Faded and scaled: the float position and halves of (6 - 9 + 1) * 0.5.
        {"1B",
         0.5f,
         1.5f,
         {"Stretch (19,9,9,9) (0,0,6,6) (0,0,64,64) #255.255.255.128",
          "Stretch (19,9,9,9) (0,0,6,6) (0,0,64,64) #255.255.255.128"}},
    };
    for (const auto& c : cases) {
        CellGrid grid = GridFromPicture(c.token);
        CellView view(grid, 0, &skin);
        view.set_position({20, 10});
        view.set_alpha(c.alpha);
        view.set_scale(c.scale);
        kandrel::test::RecordingImage target(64, 64);
        Plinth::Graphics g(&target);
        view.draw(g);
        EXPECT_EQ(target.log, c.log) << c.token << " alpha " << c.alpha << " scale " << c.scale;
    }
}

TEST(CellView, ClampsAndRounds) {
    CellGrid grid = GridFromPicture("1");
    // The skin may be null because this view is never drawn.
    CellView view(grid, 0, nullptr);
    view.set_alpha(1.5f);
    EXPECT_EQ(view.alpha(), 1.0f);
    view.set_alpha(-0.5f);
    EXPECT_EQ(view.alpha(), 0.0f);
    // A negative scale becomes 0, which draws nothing. Scales above 1 are kept, as the 1.5 in the
    // table before shows, while alpha stops at 1.
    view.set_scale(-2);
    EXPECT_EQ(view.scale(), 0.0f);
    // The whole-number position is the float one rounded to nearest: 3.5 gives 4 and 2.49 gives 2.
    view.set_float_position(3.5f, 2.49f);
    EXPECT_EQ(view.x(), 4);
    EXPECT_EQ(view.y(), 2);
    // A whole-number position switches float placement off and also overwrites the float
    // coordinates, so no earlier value lingers in fx.
    view.set_position({7, 8});
    EXPECT_FALSE(view.uses_float());
    EXPECT_EQ(view.fx(), 7.0f);
}

TEST(CellViews, LaterFlowersOverOlderOnesAndHighlightsRightAfterTheirFlower) {
    CellSkinPack pack;
    const CellSkin skin("garden", "small", {0, 0}, {0, 0});
    CellGrid grid = GridFromPicture("1 2i\n 3 4");
    grid.at(1, 0).set_highlighted(true);
    grid.at(0, 1).set_highlighted(true);             // a normal flower: no highlight
    // The new Cell takes a later serial than the cells of the picture, which moves (0, 0) from the
    // front of the drawing order to its end.
    grid.set(0, 0, Cell(static_cast<CellType>(5)));  // the newest record
    CellViews views(grid, &skin);
    kandrel::test::RecordingImage target(64, 64);
    Plinth::Graphics g(&target);
    views.draw(g);
    // Cells are 6 wide with a gap of 1, so a step is 7 both ways, and the odd row shifts by 6 / 2
    // = 3. That puts (1, 1) at 10,7.
    EXPECT_EQ(target.log, (std::vector<std::string>{
                              "Blit 7,0 (0,0,6,6) #255.255.255.255 0",  // (1, 0), then its glow
                              "Blit 7,0 (0,0,6,6) #255.255.255.255 0",
                              "Blit 3,7 (0,0,6,6) #255.255.255.255 0",   // (0, 1), shifted half a cell
                              "Blit 10,7 (0,0,6,6) #255.255.255.255 0",  // (1, 1)
                              "Blit 0,0 (0,0,6,6) #255.255.255.255 0",   // (0, 0) last: newest
                          }));
}

TEST(BackBoard, BordersKeepTheMoreOpaquePixelAndStayInsideTheTarget) {
    CellSkinPack pack;
    // Corners of the pieces (origin + cell - 5): (0, 0), (7, 0), (10, 7), (17, 7).
    const CellSkin skin("garden", "small", {5, 5}, {0, 0});
    const CellGrid grid = GridFromPicture("1 1 -\n - 1 1");
    // Seeded right before rendering, so that no other draw can change the look chosen.
    platform::CSrand(1);  // the first draw, 41, picks look 1
    Plinth::MemoryImage target(nullptr);
    target.Allocate(20, 14);  // the last borders reach past it and are cut off
    render_back_board(target, grid, skin);
    using kandrel::test::BorderCore;
    using kandrel::test::Centre;
    // Pixel (8, 6) is core in the piece at (0, 0) and shadow in the later piece at (7, 0), where
    // it is local (1, 6). The y of 6 keeps it just below the 6 x 6 centre pieces of that row.
    EXPECT_EQ(At(target, 8, 6), BorderCore(1));   // a later shadow does not cover an earlier core
    EXPECT_EQ(At(target, 13, 6), BorderCore(1));  // a later core covers an earlier shadow
    // Blending one half-opaque shadow over another would raise the alpha to about 0xC0. Keeping
    // the more opaque pixel leaves it at 0x80.
    EXPECT_EQ(At(target, 8, 13), 0x80000000u);    // two shadows stay one shadow
    EXPECT_EQ(At(target, 16, 2), 0x80000000u);    // the absent cell (2, 0) has no centre piece
    // Centre pieces on top, at the same corners (drawn through the blitter, within one step).
    EXPECT_TRUE(Near(At(target, 0, 0), Centre(1))) << std::hex << At(target, 0, 0);
    // The last piece starts at (17, 7) and is cut off at x = 20, so only three columns of its
    // centre are visible.
    EXPECT_TRUE(Near(At(target, 17, 12), Centre(1))) << std::hex << At(target, 17, 12);
    // This pixel falls on the clear top edge of the piece at (7, 0) and inside no other, so the
    // target's cleared value remains.
    EXPECT_EQ(At(target, 19, 0), 0u);
}

TEST(FloatPointsFont, ASkinWithoutTheFontRaises) {
    CellSkinPack pack;
    // The pack's manifest lists images only, so a skin is loaded but holds no font to find.
    EXPECT_THROW(FloatPointsFont(), Plinth::ResourceManagerException);
}
