// Changes below a top-level widget repaint only their area, with everything under and over it:
// frame after frame the screen holds what repainting every widget would draw.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "../graphics/surface_fixture.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "widget_test_support.h"

using namespace Plinth;
using namespace kandrel::test;

namespace {

constexpr int kSide = 64;

// Fills its bounds, or a margin past them when it does not clip.
class Panel : public Widget {
public:
    Panel(int x, int y, int w, int h, Color color) : mColor(color) { SetBounds(x, y, w, h); }
    void Paint(Graphics& g) override {
        g.SetColor(mColor);
        const int margin = mClips ? 0 : kSpill;
        g.FillRect(-margin, -margin, mWidth + 2 * margin, mHeight + 2 * margin);
    }
    void Recolour(Color color) {
        mColor = color;
        Invalidate();
    }
    static constexpr int kSpill = 5;
    Color mColor;
};

// A translucent picture placed between pixels inside its bounds.
class Sprite : public Widget {
public:
    Sprite(int x, int y, MemoryImage* image) : mImage(image) {
        SetBounds(x, y, image->mWidth + 1, image->mHeight + 1);
    }
    void Paint(Graphics& g) override { g.DrawImageAtF(mImage, 0.375f, 0.625f); }
    MemoryImage* mImage;
};

// The picture turned about its middle, between pixels, filling its bounds.
class Spinner : public Widget {
public:
    Spinner(int x, int y, MemoryImage* image) : mImage(image) { SetBounds(x, y, 12, 12); }
    void Paint(Graphics& g) override { g.DrawImageRotated(mImage, 1.25f, 2.5f, kAngle, 4.5f, 3.5f); }
    static constexpr double kAngle = 0.6;
    MemoryImage* mImage;
};

// The display's own host, which answers whether the display draws through the 3-D device.
class Host3D : public kandrel::test::DisplayHost {
public:
    bool Is3DActive() override { return is3D; }
    bool is3D = false;
};

// Bits, and whether the screen is the 3-D device's target, as the real program's is.
using DepthAndDevice = std::tuple<int, bool>;

class DirtyAreaTest : public SurfaceFixture<DepthAndDevice> {
protected:
    void SetUp() override {
        const auto [bits, use3D] = GetParam();
        if (use3D) {
            ASSERT_NO_FATAL_FAILURE(Open3D(bits));
        } else {
            ASSERT_NO_FATAL_FAILURE(Open(platform::DesktopOfDepth(bits)));
            screen = Surface(std::vector<uint32_t>(size_t(kSide) * kSide, 0xFF000000u), kSide, kSide);
            target = screen.get();
        }
        t.manager.mTargetImage = target;
        std::vector<uint32_t> pixels(size_t(9) * 7);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (uint32_t(40 + 20 * (i % 9)) << 24) | (uint32_t(i * 37 % 256) << 16) | 0x40A0u;
        picture.SetPixels(pixels.data(), 9, 7, true);
    }
    void Open3D(int bits) {
        previous = ImageHost::Current();
        ImageHost::SetCurrent(&host3D);
        platform::DesktopSettings desktop = platform::DesktopOfDepth(bits);
        desktop.width = desktop.height = kSide;
        platform::SetDesktopSettings(desktop);
        display = std::make_unique<DDInterface>(nullptr);
        display->mWidth = display->mHeight = kSide;
        display->mIs3D = true;
        ASSERT_EQ(display->Open(0, true), DDInterface::RESULT_OK);
        ASSERT_TRUE(display->mIs3D);
        host3D.display = display.get();
        host3D.is3D = true;
        target = dynamic_cast<DDImage*>(display->ScreenImage());
        ASSERT_NE(target, nullptr);
    }
    void TearDown() override {
        screen.reset();
        SurfaceFixture<DepthAndDevice>::TearDown();
    }
    // The pass after a change, then every widget repainted: both must show the same.
    void ExpectPartialPassShowsAFullRepaint(int frame) {
        t.manager.PaintDirty();
        painted.push_back(t.manager.PaintedArea());
        const std::vector<uint32_t> partial = Words(*target);
        t.manager.SetAllDirty();
        t.manager.PaintDirty();
        ExpectWords(*target, partial, "frame " + std::to_string(frame));
    }

    Tree t{kSide, kSide};
    Host3D host3D;
    std::unique_ptr<DDImage> screen;
    DDImage* target = nullptr;
    MemoryImage picture;
    std::vector<Rect> painted;
};

TEST_P(DirtyAreaTest, FramesOfMovingOverlappingChildrenShowWhatAFullRepaintShows) {
    Panel scene(0, 0, kSide, kSide, Color(30, 60, 90));
    Panel board(8, 8, 40, 40, Color(200, 180, 20, 160));
    Panel cell(4, 4, 10, 10, Color(20, 220, 120, 200));
    Sprite mover(2, 20, &picture);
    Spinner spinner(14, 24, &picture);
    Panel spill(20, 6, 6, 4, Color(255, 40, 40, 120));
    Panel balloon(30, 30, 30, 24, Color(250, 250, 250, 100));
    Panel text(4, 4, 8, 5, Color(0, 0, 200));
    Panel late(24, 24, 6, 6, Color(90, 0, 90, 180));
    spill.mClips = false;
    balloon.mSeeThrough = true;  // translucent: what lies below is painted again with it
    t.manager.AttachChild(&scene);
    scene.AttachChild(&board);
    board.AttachChild(&cell);
    board.AttachChild(&spinner);
    board.AttachChild(&mover);
    board.AttachChild(&spill);
    t.manager.AttachChild(&balloon);
    balloon.AttachChild(&text);
    ExpectPartialPassShowsAFullRepaint(0);

    const std::vector<std::function<void()>> frames = {
        [&] { mover.MoveTo(mover.mX + 3, mover.mY + 2); },
        [&] { cell.Recolour(Color(240, 10, 10, 90)); },
        [&] { spill.Recolour(Color(10, 255, 10, 60)); },  // its spill past its bounds counts
        [&] { mover.MoveTo(26, 28); },                    // under the balloon, half out of the board
        [&] { text.Recolour(Color(255, 255, 0, 128)); },  // over the board's moving parts
        [&] { board.AttachChild(&late); },
        [&] { late.MoveTo(30, 34); },  // cut by the board's edge
        [&] { mover.SetVisible(false); },
        [&] {
            cell.MoveTo(20, 20);
            spill.MoveTo(2, 30);
        },
        [&] { board.DetachChild(&late); },
        [&] {
            // A widget hidden since its last paint stops its own invalidation at once: its area
            // still goes with the next pass over its top-level widget.
            mover.SetVisible(true);
            cell.Recolour(Color(0, 0, 250));
        },
        [&] { balloon.InvalidateArea(Rect(5, 5, 3, 3)); },
        // Areas that cut the turned and the sub-pixel pictures through their middles.
        [&] { cell.MoveTo(12, 18); },
        [&] { mover.MoveTo(16, 27); },
        [&] { board.InvalidateArea(Rect(17, 25, 3, 9)); },
    };
    for (size_t k = 0; k < frames.size(); ++k) {
        frames[k]();
        ASSERT_NO_FATAL_FAILURE(ExpectPartialPassShowsAFullRepaint(int(k) + 1));
    }
    // Every change painted a part of the board or the balloon only, at most the whole board.
    for (size_t k = 1; k < painted.size(); ++k) {
        EXPECT_FALSE(painted[k].IsEmpty()) << k;
        EXPECT_LE(painted[k].mWidth * painted[k].mHeight, board.mWidth * board.mHeight) << k;
    }
    EXPECT_EQ(painted[2], Rect(12, 12, 10, 10));  // the recoloured cell
}

INSTANTIATE_TEST_SUITE_P(Screens, DirtyAreaTest,
                         ::testing::Combine(::testing::Values(16, 32), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<DepthAndDevice>& info) {
                             return "Bits" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Device3D" : "Surface");
                         });

// A small change paints its own area: its top-level widget's whole subtree and the top-level
// widgets its invalidation dirtied, each cut to the area, at least once; the clean ones not at all.
TEST(DirtyAreas, ASmallChangePaintsWhatItsInvalidationDirtiedCutToItsArea) {
    Tree t(800, 600);
    RecordingImage screen(800, 600);
    t.manager.mTargetImage = &screen;
    LogWidget map(&t.log, "map", 0, 0, 800, 600), game(&t.log, "game", 0, 0, 800, 600),
        board(&t.log, "board", 100, 100, 400, 400), cell(&t.log, "cell", 40, 40, 30, 30),
        hud(&t.log, "hud", 600, 10, 150, 40), lesson(&t.log, "lesson", 450, 120, 200, 100),
        tip(&t.log, "tip", 700, 500, 50, 20);
    t.manager.AttachChild(&map);
    t.manager.AttachChild(&game);
    game.AttachChild(&board);
    board.AttachChild(&cell);
    game.AttachChild(&hud);
    t.manager.AttachChild(&lesson);
    t.manager.AttachChild(&tip);
    t.manager.PaintDirty();
    t.Take();
    const Log wholeGame{"game Paint", "board Paint", "cell Paint", "hud Paint"};
    auto then = [](Log log, const Log& more) {
        log.insert(log.end(), more.begin(), more.end());
        return log;
    };

    // The lesson and the tip lie over the game: they are painted, but nothing of theirs is in
    // the area. The map below stays clean.
    cell.Invalidate();
    EXPECT_TRUE(t.manager.PaintDirty());
    EXPECT_EQ(t.manager.PaintedArea(), Rect(140, 140, 30, 30));
    EXPECT_EQ(t.Take(), then(wholeGame, {"lesson Paint", "tip Paint"}));

    // Two changes apart stay apart, and the game is painted once for each; a part of a widget is
    // cut to the widget.
    cell.InvalidateArea(Rect(20, 25, 50, 50));
    hud.Invalidate();
    EXPECT_TRUE(t.manager.PaintDirty());
    EXPECT_EQ(t.manager.PaintedArea(), Rect(160, 10, 590, 160));
    EXPECT_EQ(t.Take(), then(then(wholeGame, wholeGame), {"lesson Paint", "tip Paint"}));

    // Overlapping changes merge into one area.
    board.InvalidateArea(Rect(340, 20, 30, 30));
    board.InvalidateArea(Rect(360, 40, 30, 30));
    EXPECT_TRUE(t.manager.PaintDirty());
    EXPECT_EQ(t.manager.PaintedArea(), Rect(440, 120, 50, 50));
    EXPECT_EQ(t.Take(), then(wholeGame, {"lesson Paint", "tip Paint"}));

    EXPECT_FALSE(t.manager.PaintDirty());
    EXPECT_TRUE(t.Take().empty());
}

}  // namespace
