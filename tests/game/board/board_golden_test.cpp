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
#include "game/levels/LevelDescription.h"
#include "platform/system/crand.h"
#include "support/test_env.h"

using namespace zelvo::kandrel;

namespace {

constexpr int kWidth = 34;
constexpr int kHeight = 26;

// A seeded 4 x 3 board with ill flowers, grass, overlays, a highlighted ill flower, a fading
// flower and a growing one, drawn at (2, 2) over a dark ground.
std::vector<uint32_t> DrawSeededBoard() {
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
    return std::vector<uint32_t>(p, p + kWidth * kHeight);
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
