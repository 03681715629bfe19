#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"
#include "game/board/CellViews.h"
#include "game/board/SimpleBoardIniter.h"
#include "game/board/SimpleCellGenerator.h"
#include "game/board/cell_skin_pack.h"
#include "game/descriptions/LevelDescription.h"
#include "platform/system/crand.h"
#include "support/test_env.h"

using namespace zelvo::kandrel;

namespace {

constexpr int kWidth = 34;
constexpr int kHeight = 26;

// A seeded 4 x 3 board with ill flowers, grass, overlays, a highlighted ill flower, a fading
// flower and a growing one, drawn at (2, 2) over a dark ground.
std::vector<uint32_t> DrawSeededBoard(CellGrid* drawn = nullptr) {
    kandrel::test::CellSkinPack pack;
    const CellSkin skin("garden", "small", {2, 2}, {kWidth, kHeight});
    LevelDescription d;
    d.board.width = 4;
    d.board.height = 3;
    d.board.cells = {1, 1, 1, 1, 1, 9, 1, 1, 0, 1, 1, 17};
    d.flowers_count = 5;
    d.ill = 0.25f;
    d.grass = 0.1f;
    d.turns_to_ill = 4;
    platform::CSrand(2024);
    SimpleCellGenerator generator(d);
    CellGrid grid;
    SimpleBoardIniter(d, generator).init(grid);
    grid.at(2, 1).set_overlay(overlay_weed);
    grid.at(3, 1).set_overlay(overlay_butterfly);
    for (int i = 0; i < grid.size(); ++i) {
        if (grid.at_index(i).state() == state_ill) grid.at_index(i).set_highlighted(true);
    }
    CellViews views(grid, &skin);
    views.at(0, 0).set_alpha(0.5f);
    views.at(1, 2).set_scale(1.2f);

    Plinth::MemoryImage target(nullptr);
    target.Allocate(kWidth, kHeight);
    std::vector<uint32_t> ground(kWidth * kHeight, 0xFF202830u);
    target.SetPixels(ground.data(), kWidth, kHeight, true);
    Plinth::Graphics g(&target);
    g.MoveOrigin(2, 2);
    views.draw(g);
    const uint32_t* p = target.GetPixels();
    if (drawn) *drawn = grid;
    return std::vector<uint32_t>(p, p + kWidth * kHeight);
}

constexpr uint32_t kGround = 0xFF202830u;

// Each channel within one step: blends round their products.
bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
            return false;
    }
    return true;
}

// The opaque colour of a cell's flower picture.
uint32_t Colour(const Cell& cell) {
    return cell.type() == cell_grass ? kandrel::test::kGrass
                                     : kandrel::test::FlowerColour(cell.type(), cell.state());
}

}  // namespace

TEST(BoardPicture, ASeededBoardDrawsLikeItsGolden) {
    const std::vector<uint32_t> pixels = DrawSeededBoard();
    const std::string path = kandrel::test::DataDir() + "/golden/board_seeded.png";
    if (std::getenv("KANDREL_WRITE_GOLDENS")) {
        ImageLib::Image image;
        image.width = kWidth;
        image.height = kHeight;
        image.bits = std::make_unique<uint32_t[]>(pixels.size());
        std::memcpy(image.bits.get(), pixels.data(), pixels.size() * sizeof(uint32_t));
        ASSERT_TRUE(ImageLib::SavePngFile(path, image));
    }
    const std::unique_ptr<ImageLib::Image> golden = ImageLib::ReadPngFile(path);
    ASSERT_NE(golden, nullptr) << path;
    ASSERT_EQ(golden->width, kWidth);
    ASSERT_EQ(golden->height, kHeight);
    int differences = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        if (golden->bits[static_cast<size_t>(i)] != pixels[static_cast<size_t>(i)] && differences++ < 5) {
            ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << "): " << std::hex << pixels[i]
                          << " where the golden has " << golden->bits[static_cast<size_t>(i)];
        }
    }
    EXPECT_EQ(differences, 0);
}

// The golden above was written by the code; these pixels are worked out from the drawing rules:
// cells of 6 x 6 with gaps of 1 from (2, 2), odd rows half a cell to the right; a view at alpha
// 0.5 multiplies by alpha 128; a view at scale 1.2 is 7 x 7 (6 x 1.2 + 0.5, cut) and moves by
// (6 - 7) / 2 = 0 (halves rounded toward zero).
TEST(BoardPicture, TheSeededBoardStandsWhereTheDrawingRulesPutIt) {
    CellGrid grid;
    const std::vector<uint32_t> pixels = DrawSeededBoard(&grid);
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * kWidth + x)]; };
    // (0, 1): an odd row, from (2 + 3, 2 + 7); its picture's (2, 3) is opaque.
    EXPECT_TRUE(Near(at(7, 12), Colour(grid.at(0, 1)))) << std::hex << at(7, 12);
    EXPECT_EQ(at(4, 12), kGround);
    // (0, 0) at half alpha from (2, 2): its picture's (2, 2) half over the ground.
    const uint32_t flower = Colour(grid.at(0, 0));
    uint32_t half = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t f = (flower >> shift) & 0xFF, g = (kGround >> shift) & 0xFF;
        half |= ((f * 128 + g * 127 + 127) / 255) << shift;
    }
    EXPECT_TRUE(Near(at(4, 4), half)) << std::hex << at(4, 4) << " " << half;
    // (1, 2) grown: from (2 + 7, 2 + 14) to (15, 22); the column at x 15, a gap unscaled, shows
    // its picture's last column, whose rows 1 to 4 are opaque.
    EXPECT_TRUE(Near(at(15, 19), Colour(grid.at(1, 2)))) << std::hex << at(15, 19);
    EXPECT_EQ(at(15, 22), kGround) << "a clear corner";
    EXPECT_EQ(at(16, 22), kGround) << "below the unscaled (2, 2)";
}
