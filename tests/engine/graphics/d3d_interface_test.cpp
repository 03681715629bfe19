// The 3-D renderer on an opened display: what each drawing operation of the screen image sets on
// the device and draws, failures leaving 3-D at the next present, and the image textures' life.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ImageHost.h"
#include "engine/graphics/TextureSet.h"
#include "engine/util/DirectXResults.h"
#include "engine/util/Matrix.h"
#include "platform/ddraw/present.h"

using namespace Plinth;
using namespace platform;

namespace {

constexpr int kWidth = 32, kHeight = 16;

// Images of these tests live with a display in 3-D, as the application's do.
class Host3D : public ImageHost {
public:
    // Not owned, and null until the fixture's Open sets it, which is why the methods test it
    // first. It is not cleared when the fixture drops the display, so no image may be alive at
    // that moment.
    DDInterface* display = nullptr;
    void RegisterImage(MemoryImage*) override {}
    void UnregisterImage(MemoryImage* image) override {
        if (display) display->ForgetImageTextures(image);
    }
    void DropImageFromDisplay(MemoryImage* image) override {
        if (display) display->ForgetImageTextures(image);
    }
    bool Is3DActive() override { return display && display->mIs3D; }
    NativeDisplay* GetDisplay() override { return display; }
    bool ReadBackTextures(MemoryImage* image) override {
        return display && display->mRenderer->ReadBackTextures(image);
    }
    void SetSharedImagesNeedCleanUp() override {}
};

// Gives each test a display opened in 3-D at 32 bits. Desktop settings, presented frames and the
// renderer's values are shared outside the fixture, so TearDown puts them back for the next test.
class D3DInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override { Open(32); }
    // Images go first: a dying image calls the host, which passes the call on to the display, so
    // the display must still exist then.
    void TearDown() override {
        images.clear();
        display.reset();
        ResetDesktopSettings();
        ForgetPresentedFrames();
        Renderer().runtimeError.clear();
    }
    // Can be called again inside a test to change the depth; that destroys every image, so
    // pointers from NewImage end here. Size and mIs3D are set before display->Open because that
    // call acts on them. A failed ASSERT leaves only this helper, not the test that called it.
    void Open(int bits) {
        images.clear();
        display.reset();
        DesktopSettings desktop = DesktopOfDepth(bits);
        desktop.width = kWidth;
        desktop.height = kHeight;
        SetDesktopSettings(desktop);
        display = std::make_unique<DDInterface>(nullptr);
        display->mWidth = kWidth;
        display->mHeight = kHeight;
        display->mIs3D = true;
        host.display = display.get();
        ASSERT_EQ(display->Open(0, true), DDInterface::RESULT_OK) << display->mLastError;
        ASSERT_NE(Device(), nullptr);
    }
    // Null once the display has been opened in 2-D, so it is fetched anew at each use instead of
    // being kept.
    D3DDevice* Device() { return display->mRenderer->Device(); }
    Image* Screen() { return display->ScreenImage(); }
    // The fixture owns the image; the returned pointer lasts until the images are cleared or the
    // image is popped. The pixels vector must hold w * h values.
    MemoryImage* NewImage(int w, int h, const std::vector<uint32_t>& pixels) {
        images.push_back(std::make_unique<MemoryImage>(&host));
        images.back()->SetPixels(pixels.data(), w, h, true);
        return images.back().get();
    }
    // The draw surface as 0xRRGGBB (32-bit desktop).
    uint32_t At(int x, int y) { return display->mDrawSurface->PixelAt(x, y) & 0xFFFFFF; }

    // Members are destroyed in reverse order: images, then display, then host. Images need both
    // others while they die, so keep this order.
    Host3D host;
    std::unique_ptr<DDInterface> display;
    std::vector<std::unique_ptr<MemoryImage>> images;
};

TEST_F(D3DInterfaceTest, InitTakesTheDeviceLimitsAndFormats) {
    const RendererValues& r = Renderer();
    EXPECT_EQ(r.maxTextureWidth, 1024);
    EXPECT_EQ(r.minTextureWidth, 1);
    // Compared as a whole, so a format added to the device fails here as well as one that is
    // missing.
    EXPECT_EQ(r.formatMask, uint32_t(TEXFMT_A8R8G8B8 | TEXFMT_A4R4G4B4 | TEXFMT_R5G6B5 | TEXFMT_PALETTE8));
    EXPECT_TRUE(r.runtimeError.empty());
    // The target starts opaque black.
    EXPECT_EQ(display->mDrawSurface->PixelAt(3, 3), 0u);
}

// Follows one failure through its whole path: the draw stores a message in runtimeError, the frame
// carries on, and PresentFrame finds the message, returns false and clears mIs3D.
TEST_F(D3DInterfaceTest, FailingFillRectIsRecordedAndTheNextPresentLeaves3D) {
    Device()->SetDrawFault(DDERR_GENERIC);
    Screen()->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), 0);
    EXPECT_EQ(Renderer().runtimeError, "DrawPrimitive (Rect): " + DirectXErrorName(DDERR_GENERIC));
    // Later draws of the frame still run.
    Device()->SetDrawFault(S_OK);
    // A draw that succeeds must not wipe the stored error, since the present below still has to
    // fail because of the first one.
    Screen()->FillRect(Rect(0, 0, 4, 4), Color(0, 255, 0), 0);
    EXPECT_EQ(At(1, 1), 0x00FF00u);

    // Without this, a frame presented earlier could still be found and the check that nothing was
    // shown would mean nothing.
    ForgetPresentedFrames();
    EXPECT_FALSE(display->PresentFrame());
    EXPECT_FALSE(display->mIs3D);
    PresentedFrame frame;
    EXPECT_FALSE(LastPresentedFrame(frame)) << "the failed frame is not shown";

    // Reopened, the display draws in 2-D.
    ASSERT_EQ(display->Open(0, true), DDInterface::RESULT_OK);
    // No device is made because the failed present left mIs3D false and Open follows that flag.
    EXPECT_EQ(display->mRenderer->Device(), nullptr);
    Screen()->FillRect(Rect(0, 0, kWidth, kHeight), Color(0, 0, 255), 0);
    EXPECT_TRUE(display->PresentFrame());
    ASSERT_TRUE(LastPresentedFrame(frame));
    // Blue 255 arrives as 0xFE in this 2-D frame, while the 3-D polygon in FillsLinesAndPolygons
    // leaves 0xFF on the draw surface.
    EXPECT_EQ(frame.argb[0] & 0xFFFFFF, 0x0000FEu);
}

TEST_F(D3DInterfaceTest, PresentEndsTheSceneAndEndSceneIfActiveToo) {
    Screen()->FillRect(Rect(0, 0, 2, 2), Color(255, 255, 255), 0);
    // Nothing opened the scene explicitly: the first draw does it, and it stays open for later
    // draws until a present or EndSceneIfActive.
    EXPECT_TRUE(Device()->InScene());
    EXPECT_TRUE(display->PresentFrame());
    EXPECT_FALSE(Device()->InScene());
    EXPECT_TRUE(display->mIs3D);

    Screen()->FillRect(Rect(0, 0, 2, 2), Color(255, 255, 255), 0);
    // Planted by hand to show that EndSceneIfActive also empties the error text, so an old message
    // cannot make a later present leave 3-D.
    Renderer().runtimeError = "stale";
    display->mRenderer->EndSceneIfActive();
    EXPECT_FALSE(Device()->InScene());
    // The renderer tracks the scene itself, apart from the device, and both must agree that it is
    // closed.
    EXPECT_FALSE(display->mRenderer->SceneOpen());
    EXPECT_TRUE(Renderer().runtimeError.empty());
}

// Each operation of the 3-D screen picks its blend and filter; a plain blit and a fill keep the
// point filter, every transformed path but the quick stretch and the mirror filters linearly.
TEST_F(D3DInterfaceTest, BlendAndFilterPerOperation) {
    MemoryImage* img = NewImage(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    const Rect all(0, 0, 2, 2), clip(0, 0, kWidth, kHeight);
    Matrix3x3 identity;
    TriVertexTriangle tri{};
    tri.v[0] = {0, 0, 0, 0, 0};
    tri.v[1] = {2, 0, 1, 0, 0};
    tri.v[2] = {0, 2, 0, 1, 0};
    struct Case {
        const char* name;
        std::function<void()> draw;
        uint32_t destBlend;
        // True expects a linear magnification filter with point mip selection; false expects point
        // magnification with no mip filter.
        bool linear;
    };
    // The cases run on one device with no reset between them, so a state can be left over from the
    // case before. Blends and filters therefore change often along the table, and the order of the
    // cases is part of the test.
    const Case cases[] = {
        {"blit", [&] { Screen()->Blit(img, 1, 1, all, Color::White, 0); }, D3DBLEND_INVSRCALPHA, false},
        {"blit additive", [&] { Screen()->Blit(img, 1, 1, all, Color::White, 1); }, D3DBLEND_ONE, false},
        {"blitF inside", [&] { Screen()->BlitF(img, 1.5f, 1, all, clip, Color::White, 0); },
         D3DBLEND_INVSRCALPHA, true},
        {"stretch quick",
         [&] { Screen()->BlitStretched(img, Rect(0, 0, 4, 4), all, clip, Color::White, 0, true); },
         D3DBLEND_INVSRCALPHA, false},
        {"blitF clipped", [&] { Screen()->BlitF(img, -1, 0, all, clip, Color::White, 1); }, D3DBLEND_ONE,
         true},
        {"mirror", [&] { Screen()->BlitMirrored(img, 1, 1, all, Color::White, 0); }, D3DBLEND_INVSRCALPHA,
         false},
        {"stretch",
         [&] { Screen()->BlitStretched(img, Rect(0, 0, 4, 4), all, clip, Color::White, 1, false); },
         D3DBLEND_ONE, true},
        {"matrix point",
         [&] { Screen()->BlitMatrix(img, 4, 4, identity, clip, Color::White, 0, all, false); },
         D3DBLEND_INVSRCALPHA, false},
        {"rotated", [&] { Screen()->BlitRotated(img, 4, 4, all, clip, Color::White, 0, 0.5, 1, 1); },
         D3DBLEND_INVSRCALPHA, true},
        {"fill additive", [&] { Screen()->FillRect(Rect(0, 0, 2, 2), Color(1, 1, 1), 1); }, D3DBLEND_ONE,
         true},
        {"triangles point",
         [&] { Screen()->BlitTriangles(img, &tri, 1, clip, Color::White, 0, 0, 0, false); },
         D3DBLEND_INVSRCALPHA, false},
        {"stretch mirrored",
         [&] { Screen()->BlitStretchedMirrored(img, Rect(0, 0, 4, 4), all, clip, Color::White, 0, false); },
         D3DBLEND_INVSRCALPHA, true},
    };
    for (const Case& c : cases) {
        c.draw();
        // The source factor is the same in both draw modes; only the destination factor tells
        // additive (1) from normal (0).
        EXPECT_EQ(Device()->GetRenderState(D3DRENDERSTATE_SRCBLEND), uint32_t(D3DBLEND_SRCALPHA)) << c.name;
        EXPECT_EQ(Device()->GetRenderState(D3DRENDERSTATE_DESTBLEND), c.destBlend) << c.name;
        EXPECT_EQ(Device()->GetTextureStageState(D3DTSS_MAGFILTER),
                  uint32_t(c.linear ? D3DTFG_LINEAR : D3DTFG_POINT))
            << c.name;
        EXPECT_EQ(Device()->GetTextureStageState(D3DTSS_MIPFILTER),
                  uint32_t(c.linear ? D3DTFP_POINT : D3DTFP_NONE))
            << c.name;
    }
    EXPECT_TRUE(Renderer().runtimeError.empty()) << Renderer().runtimeError;
}

// Point-sampled operations at whole positions land texel for texel.
TEST_F(D3DInterfaceTest, PointSampledOperationsLandExactly) {
    // These channel values survive a 5-6-5 texture, which opaque images get. Red 0x84 keeps its
    // top five bits, 16, and widens to 16 * 8 + 16 / 4 = 132 = 0x84 again; 0x80 would come back as
    // 0x84 and break an exact comparison.
    MemoryImage* img = NewImage(3, 1, {0xFF840000, 0xFF008200, 0xFF000021});
    const Rect all(0, 0, 3, 1), clip(0, 0, kWidth, kHeight);
    Screen()->Blit(img, 2, 2, all, Color::White, 0);
    EXPECT_EQ(std::vector<uint32_t>({At(2, 2), At(3, 2), At(4, 2), At(5, 2)}),
              std::vector<uint32_t>({0x840000, 0x008200, 0x000021, 0}));
    Screen()->BlitMirrored(img, 2, 4, all, Color::White, 0);
    EXPECT_EQ(std::vector<uint32_t>({At(1, 4), At(2, 4), At(3, 4), At(4, 4), At(5, 4)}),
              std::vector<uint32_t>({0, 0x000021, 0x008200, 0x840000, 0}));
    // Three texels over six pixels: each texel must cover exactly two pixels, on both rows.
    Screen()->BlitStretched(img, Rect(2, 6, 6, 2), all, clip, Color::White, 0, true);
    for (int y : {6, 7})
        EXPECT_EQ(
            std::vector<uint32_t>({At(2, y), At(3, y), At(4, y), At(5, y), At(6, y), At(7, y), At(8, y)}),
            std::vector<uint32_t>({0x840000, 0x840000, 0x008200, 0x008200, 0x000021, 0x000021, 0}))
            << y;
    // Clipped at the display's left edge: the part inside is drawn, nothing wraps.
    Screen()->BlitStretched(img, Rect(-2, 9, 6, 1), all, Rect(0, 0, kWidth, kHeight), Color::White, 0, true);
    // The box starts at x = -2, so the two red pixels fall outside and green begins at 0. The
    // source has to be cut along with the box: one texel for the two lost pixels.
    EXPECT_EQ(std::vector<uint32_t>({At(0, 9), At(1, 9), At(2, 9), At(3, 9), At(4, 9)}),
              std::vector<uint32_t>({0x008200, 0x008200, 0x000021, 0x000021, 0}));
    // Additive mode adds; a tint modulates.
    Screen()->FillRect(Rect(10, 10, 2, 1), Color(0x10, 0x10, 0x10), 0);
    Screen()->Blit(img, 10, 10, Rect(0, 0, 1, 1), Color::White, 1);
    // Red is 0x84 + 0x10 = 0x94; green and blue add nothing to the 0x10 already there.
    EXPECT_EQ(At(10, 10), 0x941010u);
    EXPECT_EQ(At(11, 10), 0x101010u);
    Screen()->Blit(img, 12, 10, Rect(0, 0, 1, 1), Color(128, 255, 255), 0);
    // 132 * 128 / 255 is about 66; the tolerance of 1 allows for rounding in the modulation.
    EXPECT_NEAR(int(At(12, 10) >> 16), 0x84 * 128 / 255, 1);
    EXPECT_TRUE(Renderer().runtimeError.empty()) << Renderer().runtimeError;
}

TEST_F(D3DInterfaceTest, FillsLinesAndPolygons) {
    Screen()->FillRect(Rect(1, 1, 3, 2), Color(255, 0, 0), 0);
    // The box covers x 1 to 3 and y 1 to 2; the probes sit just inside and just outside its edges.
    EXPECT_EQ(std::vector<uint32_t>({At(0, 1), At(1, 1), At(3, 2), At(4, 2), At(3, 3)}),
              std::vector<uint32_t>({0, 0xFF0000, 0xFF0000, 0, 0}));
    // A line reaches its end pixel.
    Screen()->DrawLine(0, 5, 6, 5, Color(0, 255, 0), 0);
    EXPECT_EQ(At(0, 5), 0x00FF00u);
    EXPECT_EQ(At(6, 5), 0x00FF00u);
    EXPECT_EQ(At(7, 5), 0u);
    // The polygon goes through the renderer and is cut at the clip.
    const Plinth::IntPoint square[4] = {{0, 0}, {8, 0}, {8, 4}, {0, 4}};
    // The offset moves the square to x 18 to 25 and y 8 to 11, and the clip leaves x 20 to 23. So
    // 19 and 24 stay black because of the clip, while (21, 12) lies inside the clip but below the
    // square.
    EXPECT_TRUE(Screen()->FillPolygonAccelerated(square, 4, Rect(20, 8, 4, 8), Color(0, 0, 255), 0, 18, 8));
    EXPECT_EQ(At(19, 9), 0u);
    EXPECT_EQ(At(20, 8), 0x0000FFu);
    EXPECT_EQ(At(23, 11), 0x0000FFu);
    EXPECT_EQ(At(24, 9), 0u);
    EXPECT_EQ(At(21, 12), 0u);
    EXPECT_TRUE(Renderer().runtimeError.empty()) << Renderer().runtimeError;
}

TEST_F(D3DInterfaceTest, TexturesAreForgottenAndReadBack) {
    const std::vector<uint32_t> pixels = {0x80FF0000, 0xFF00FF00, 0x00000000, 0xFF123456};
    MemoryImage* img = NewImage(2, 2, pixels);
    // Must be set before the first draw, because that draw builds the textures and lets the pixels
    // go.
    img->mDropPixels = true;
    Screen()->Blit(img, 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    ASSERT_NE(img->mTextureSet, nullptr);
    EXPECT_EQ(img->mTextureSet->mFormat, uint32_t(TEXFMT_A8R8G8B8));
    EXPECT_EQ(display->mRenderer->mImages.count(img), 1u);
    // The first build dropped the pixels; they come back from the textures.
    EXPECT_EQ(img->PeekPixels(), nullptr);
    const uint32_t* back = img->GetPixels();
    ASSERT_NE(back, nullptr);
    // Exact equality holds, even for the half transparent and the empty pixel, because the 8-8-8-8
    // format loses no bits.
    EXPECT_EQ(std::vector<uint32_t>(back, back + 4), pixels);

    // An opaque image keeps 5-6-5 textures: its read-back has the low bits clear.
    MemoryImage* opaque = NewImage(1, 1, {0xFF0F0F0F});
    opaque->mDropPixels = true;
    Screen()->Blit(opaque, 4, 0, Rect(0, 0, 1, 1), Color::White, 0);
    ASSERT_NE(opaque->mTextureSet, nullptr);
    EXPECT_EQ(opaque->mTextureSet->mFormat, uint32_t(TEXFMT_R5G6B5));
    // 0x0F keeps 1 of five bits, giving 1 * 8 = 0x08, and 3 of six bits, giving 3 * 4 = 0x0C.
    EXPECT_EQ(opaque->GetPixels()[0], 0xFF080C08u);

    display->ForgetImageTextures(img);
    EXPECT_EQ(img->mTextureSet, nullptr);
    EXPECT_EQ(display->mRenderer->mImages.count(img), 0u);
    // An image that goes away leaves the renderer too.
    images.pop_back();
    // The popped image is the opaque one, the last created and the only one still listed after img
    // was forgotten.
    EXPECT_TRUE(display->mRenderer->mImages.empty());

    // Cleanup drops every remaining set.
    Screen()->Blit(img, 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    ASSERT_NE(img->mTextureSet, nullptr);
    // The image outlives this call, and TearDown destroys it while the display object still
    // exists, so a cleaned-up display must still accept ForgetImageTextures.
    display->Cleanup();
    EXPECT_EQ(img->mTextureSet, nullptr);
    EXPECT_TRUE(display->mRenderer->mImages.empty());
}

TEST_F(D3DInterfaceTest, SixteenBitTargetsTruncate) {
    Open(16);
    Screen()->FillRect(Rect(0, 0, 2, 2), Color(0xFF, 0x84, 0x0F), 0);
    // Read as a raw 5-6-5 word, since At assumes 32 bits. Blue 0x0F gives 15 >> 3 = 1, while
    // rounding 15 * 31 / 255 = 1.8 would give 2, so this value tells the two apart.
    EXPECT_EQ(display->mDrawSurface->PixelAt(1, 1), uint32_t((0x1F << 11) | (0x21 << 5) | 0x01));
}

}  // namespace
