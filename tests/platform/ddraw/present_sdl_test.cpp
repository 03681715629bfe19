#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/present.h"
#include "platform/system/dxresult.h"
#include "platform/window/window.h"

// The real backend on SDL's dummy video driver: what the window shows and where the pointer lands,
// whatever size the window really has.
namespace {

using namespace platform;

constexpr int kPictureWidth = 160, kPictureHeight = 120;
constexpr uint32_t kLeftColour = 0xFF2080C0, kRightColour = 0xFFE04010;
// R5G6B5 pure red and pure blue, which every expansion to eight bits shows at full strength.
constexpr uint16_t kLeft565 = 0xF800, kRight565 = 0x001F;
constexpr uint32_t kLeft565Shown = 0xFFFF0000, kRight565Shown = 0xFF0000FF;

std::vector<int32_t> g_moves;  // lParams of WM_MOUSEMOVE

MessageResult Logging(WindowHandle w, uint32_t m, uint32_t wp, int32_t lp) {
    if (m == WM_MOUSEMOVE) g_moves.push_back(lp);
    return DefWindowProcedure(w, m, wp, lp);
}

class SdlPresent : public ::testing::Test {
protected:
    void SetUp() override {
        SetDesktopSettings(DesktopOfDepth(Depth()));
        // The dummy video driver always starts: a failure here is a fault, not a missing display.
        ASSERT_TRUE(StartWindowSystem(WindowBackendKind::Sdl));
        RegisterWindowClass({"SdlPresent", 0, &Logging, ""});
        const uint32_t style = WS_POPUP | WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_MINIMIZEBOX;
        const IntRect outer = AdjustOuterRect({0, 0, kPictureWidth, kPictureHeight}, style, false);
        window_ = CreateAppWindow("SdlPresent", "present", style | WS_VISIBLE, 0, 32, 32, outer.Width(),
                                  outer.Height());
        ASSERT_NE(window_, 0u);
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd_, IID_IDirectDraw7, nullptr), DD_OK);
        ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC2 d;
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(dd_->CreateSurface(&d, &primary_, nullptr), DD_OK);
        ASSERT_EQ(primary_->Width(), kPictureWidth);
        ASSERT_EQ(primary_->Format().dwRGBBitCount, uint32_t(Depth()));
    }
    virtual int Depth() const { return 32; }
    void TearDown() override {
        if (primary_) primary_->Release();
        if (dd_) dd_->Release();
        if (window_) DestroyAppWindow(window_);
        StopWindowSystem();
        ResetDesktopSettings();
        g_moves.clear();
    }
    static void Drain() {
        Message m;
        while (PeekWindowMessage(m)) DispatchWindowMessage(m);
    }
    SDL_Window* Native() const { return static_cast<SDL_Window*>(NativeWindowObject(window_)); }

    // The left half of the picture in one colour, the right half in another.
    void PresentHalves() {
        DDSURFACEDESC2 d;
        ASSERT_EQ(primary_->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < kPictureHeight; ++y) {
            uint8_t* row = static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch;
            for (int x = 0; x < kPictureWidth; ++x) {
                const bool left = x < kPictureWidth / 2;
                if (Depth() == 16) {
                    const uint16_t p = left ? kLeft565 : kRight565;
                    std::memcpy(row + 2 * x, &p, 2);
                } else {
                    const uint32_t p = left ? kLeftColour : kRightColour;
                    std::memcpy(row + 4 * x, &p, 4);
                }
            }
        }
        primary_->Unlock(nullptr);
    }
    // The window's pixels as the renderer drew them, 0xFFRRGGBB.
    std::vector<uint32_t> Shown(int& width, int& height) {
        SDL_Renderer* renderer = SDL_GetRenderer(Native());
        EXPECT_NE(renderer, nullptr);
        SDL_GetRendererOutputSize(renderer, &width, &height);
        SDL_RenderSetViewport(renderer, nullptr);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        // Reading ignores the logical size: the whole drawable.
        int logicalW = 0, logicalH = 0;
        SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
        SDL_RenderSetLogicalSize(renderer, 0, 0);
        EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4),
                  0)
            << SDL_GetError();
        SDL_RenderSetLogicalSize(renderer, logicalW, logicalH);
        for (uint32_t& p : pixels) p |= 0xFF000000;
        return pixels;
    }
    // The halves in the window at several sizes: where the picture lands and what it shows.
    void CheckLetterboxed(uint32_t left, uint32_t right) {
        struct Case {
            int width, height;
            int left, top, right, bottom;  // where the picture lands
        };
        const Case cases[] = {
            {kPictureWidth, kPictureHeight, 0, 0, kPictureWidth, kPictureHeight},
            {400, 200, 67, 0, 333, 200},  // wider than 4:3: bars left and right
            {320, 400, 0, 80, 320, 320},  // taller: bars above and below
            {320, 240, 0, 0, 320, 240},   // twice the size, no bars
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
            Resize(c.width, c.height);
            PresentHalves();
            int w = 0, h = 0;
            const std::vector<uint32_t> shown = Shown(w, h);
            ASSERT_EQ(w, c.width);
            ASSERT_EQ(h, c.height);
            const int midY = (c.top + c.bottom) / 2, midX = (c.left + c.right) / 2;
            auto at = [&](int x, int y) { return shown[size_t(y) * size_t(w) + size_t(x)]; };
            EXPECT_EQ(at(c.left + 2, midY), left);
            EXPECT_EQ(at(c.right - 3, midY), right);
            EXPECT_EQ(at(midX - 3, c.top + 1), left);
            EXPECT_EQ(at(midX + 3, c.bottom - 2), right);
            if (c.left > 1) {
                EXPECT_EQ(at(c.left - 2, midY), 0xFF000000u);
                EXPECT_EQ(at(c.right + 1, midY), 0xFF000000u);
            }
            if (c.top > 1) {
                EXPECT_EQ(at(midX, c.top - 2), 0xFF000000u);
                EXPECT_EQ(at(midX, c.bottom + 1), 0xFF000000u);
            }
        }
    }
    // A fill across the halves' border presented on its own over the whole picture shown before.
    void CheckPartial(uint32_t fill, uint32_t fillShown, uint32_t left, uint32_t right) {
        PresentHalves();
        DDBLTFX fx;
        fx.dwFillColor = fill;
        RECT area{70, 30, 90, 50};  // across the halves' border
        ASSERT_EQ(primary_->Blt(&area, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        int w = 0, h = 0;
        const std::vector<uint32_t> shown = Shown(w, h);
        ASSERT_EQ(w, kPictureWidth);
        auto at = [&](int x, int y) { return shown[size_t(y) * size_t(w) + size_t(x)]; };
        for (int y : {29, 30, 49, 50})
            for (int x : {69, 70, 89, 90}) {
                const bool inside = x >= 70 && x < 90 && y >= 30 && y < 50;
                EXPECT_EQ(at(x, y), inside ? fillShown : x < 80 ? left : right) << x << ", " << y;
            }
        EXPECT_EQ(at(0, 0), left);
        EXPECT_EQ(at(kPictureWidth - 1, kPictureHeight - 1), right);
    }
    void Resize(int width, int height) {
        SDL_SetWindowSize(Native(), width, height);
        Drain();
    }

    WindowHandle window_ = 0;
    DirectDraw* dd_ = nullptr;
    DirectDrawSurface* primary_ = nullptr;
};

TEST_F(SdlPresent, TheWindowShowsThePictureLetterboxedForItsRealSize) {
    CheckLetterboxed(kLeftColour, kRightColour);
}

class SdlPresent16 : public SdlPresent {
protected:
    int Depth() const override { return 16; }
};

// The picture of a 16-bit display goes up converted to the window's format, scaled or not.
TEST_F(SdlPresent16, TheWindowShowsThePictureLetterboxedForItsRealSize) {
    CheckLetterboxed(kLeft565Shown, kRight565Shown);
}

// The game draws every pixel itself: the window's renderer only scales and shows the picture, so it
// is SDL's software one, unless the player names another.
TEST_F(SdlPresent, TheSoftwareRendererShowsThePictureUnlessThePlayerNamesAnother) {
    PresentHalves();
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(Native()), &info), 0);
    EXPECT_EQ(std::string(info.name), "software");
    EXPECT_EQ(std::string(SDL_GetHint(SDL_HINT_RENDER_DRIVER)), "software");
    // Not even a probe of GL for the window's surface.
    EXPECT_EQ(std::string(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)), "0");
    DestroyAppWindow(window_);
    window_ = 0;

    // The player's name stands (the dummy display cannot make it, so SDL falls back on its own).
    setenv("SDL_RENDER_DRIVER", "opengl", 1);
    const uint32_t style = WS_POPUP | WS_VISIBLE;
    window_ = CreateAppWindow("SdlPresent", "named", style, 0, 32, 32, kPictureWidth, kPictureHeight);
    ASSERT_NE(window_, 0u);
    PresentSurface(primary_, window_, nullptr);
    EXPECT_EQ(std::string(SDL_GetHint(SDL_HINT_RENDER_DRIVER)), "opengl");
    unsetenv("SDL_RENDER_DRIVER");
}

// A fill presents only its rectangle; what the window showed elsewhere stays.
TEST_F(SdlPresent, APartialChangeShowsOverTheWholePictureShownBefore) {
    CheckPartial(0x00FFFF00, 0xFFFFFF00, kLeftColour, kRightColour);
}

TEST_F(SdlPresent16, APartialChangeShowsOverTheWholePictureShownBefore) {
    CheckPartial(0xF81F, 0xFFFF00FF, kLeft565Shown, kRight565Shown);
}

TEST_F(SdlPresent, ThePointerLandsWhereItPointsInTheLetterboxedPicture) {
    Resize(400, 200);  // the picture shows at 67..333 x 0..200, 5/3 of its size
    PresentHalves();
    struct Case {
        int windowX, windowY, pictureX, pictureY;
    };
    const Case cases[] = {{200, 100, 79, 60}, {67, 0, 0, 0}, {332, 199, 159, 119}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowX << ", " << c.windowY);
        g_moves.clear();
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(Native());
        e.motion.x = c.windowX;
        e.motion.y = c.windowY;
        SDL_PushEvent(&e);
        Drain();
        ASSERT_FALSE(g_moves.empty());
        EXPECT_EQ(LowWord(uint32_t(g_moves.back())), c.pictureX);
        EXPECT_EQ(HighWord(uint32_t(g_moves.back())), c.pictureY);
    }
}

}  // namespace
