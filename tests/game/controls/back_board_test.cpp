/*
 * Checks the control that paints the backing behind the board's cells. It is given a skin with
 * four looks and takes its size from there, then its drawing is compared pixel by pixel with a
 * direct render of the same cells. The look comes from the shared random generator, so both paths
 * start from the same seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "game/board/BackBoard.h"
#include "game/controls/BackBoardControl.h"
#include "game/support/test_level.h"
#include "hud_skin.h"
#include "platform/system/crand.h"

namespace {

using kandrel::test::HudSkin;
using kandrel::test::World;

std::vector<uint32_t> Pixels(Plinth::MemoryImage& image) {
    const uint32_t* bits = image.GetPixels();
    return {bits, bits + image.mWidth * image.mHeight};
}

TEST(BackBoardControl, TakesItsSkinPlaceAndDrawsTheBoardsBackOnce) {
    World world("0 1 2\n 3 - 5");
    std::vector<HudSkin::Picture> pictures;
    for (int look = 0; look < 4; ++look) {
        // The number is added to the colour, so each look has its own and a different choice can
        // show up in the pixels.
        pictures.push_back({"root/border_and_shadow_" + std::to_string(look), 50, 40, 0x80000000u + look});
        pictures.push_back({"root/center_" + std::to_string(look), 40, 30, 0xFF806000u + look});
    }
    HudSkin skin(pictures, {}, "<root><back_board position=\"0 0\" dimensions=\"260 120\"/></root>");
    platform::CSrand(5);
    zelvo::kandrel::BackBoardControl control(world.level->cells(), world.level->skin(), "root/back_board");
    EXPECT_EQ(control.size(), (zelvo::plinth::Point{260, 120}));

    Plinth::MemoryImage drawn;
    drawn.Allocate(260, 120);
    {
        Plinth::Graphics g(&drawn);
        control.draw(g);
    }
    // The same look as the board renders with the same draw of the generator.
    platform::CSrand(5);
    Plinth::MemoryImage rendered;
    rendered.Allocate(260, 120);
    zelvo::kandrel::render_back_board(rendered, world.level->cells(), world.level->skin());
    Plinth::MemoryImage expected;
    expected.Allocate(260, 120);
    {
        Plinth::Graphics g(&expected);
        // Drawn through Graphics like the control's own output, so half-transparent pixels are
        // blended the same way in both images.
        g.DrawImageAt(&rendered, 0, 0);
    }
    const std::vector<uint32_t> pixels = Pixels(drawn);
    EXPECT_EQ(pixels, Pixels(expected));
    // Two blank images would also be equal, so some pixel must be set.
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; }), 0);
}

}  // namespace
