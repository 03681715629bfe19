// Pictures the game makes while it runs are drawn through the 3-D renderer like loaded ones: when
// such a picture goes, the renderer must let go of its textures, or the display's clean-up at exit
// frees them through a dangling pointer.
#include <gtest/gtest.h>

#include <memory>

#include "../../../engine/graphics/test_helpers.h"
#include "../cell_skin_pack.h"
#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/board/CellSkin.h"
#include "game/board/animations/DefferedAddFloatPoints.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;

class GameImages3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.mWidth = 800;
        app.mHeight = 600;
        app.m3DTestRequestedByGame = true;
        kandrel::test::StartHeadlessApp(app);
        app.screen_system()->switch_screen_mode(true, true);
        ASSERT_TRUE(app.Is3DActive());
    }
    // Draws the picture on the screen and answers whether the renderer now keeps textures for it.
    bool DrawnIn3D(Plinth::MemoryImage* image) {
        Plinth::Graphics screen(app.mDDInterface->ScreenImage());
        screen.DrawImageAt(image, 10, 10);
        return RendererHolds(image);
    }
    // Compares the address only: the image may be gone.
    bool RendererHolds(Plinth::MemoryImage* image) {
        return app.mDDInterface->mRenderer->mImages.count(image) == 1;
    }

    kandrel::test::HeadlessAppEnvironment env{kandrel::test::MakeTempDir("images3d")};
    kandrel::test::Headless<App> app;
};

TEST_F(GameImages3DTest, AFloatingPointsTextLeavesTheRendererWhenItGoes) {
    kandrel::test::FixedFont font(6, 8, 10);
    auto text = DefferedAddFloatPoints::text_image(font, 15);
    auto* const gone = dynamic_cast<Plinth::MemoryImage*>(text.get());
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(DrawnIn3D(gone));
    text.reset();
    EXPECT_FALSE(RendererHolds(gone));
}

TEST_F(GameImages3DTest, AnIllFlowersHighlightLeavesTheRendererWithItsSkin) {
    kandrel::test::CellSkinPack pack;
    auto skin =
        std::make_unique<CellSkin>("garden", "small", zelvo::plinth::Point{0, 0}, zelvo::plinth::Point{0, 0});
    Cell cell(static_cast<CellType>(3));
    cell.set_state(state_ill);
    auto* const highlight = dynamic_cast<Plinth::MemoryImage*>(skin->highlight_image(cell));
    ASSERT_NE(highlight, nullptr);
    ASSERT_TRUE(DrawnIn3D(highlight));
    skin.reset();
    EXPECT_FALSE(RendererHolds(highlight));
}

}  // namespace
