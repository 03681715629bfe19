#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/present.h"
#include "platform/ddraw/surface_presenter.h"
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

std::vector<int32_t> g_moves;     // lParams of WM_MOUSEMOVE
std::vector<int32_t> g_releases;  // lParams of WM_LBUTTONUP, which never coalesce

MessageResult Logging(WindowHandle w, uint32_t m, uint32_t wp, int32_t lp) {
    if (m == WM_MOUSEMOVE) g_moves.push_back(lp);
    if (m == WM_LBUTTONUP) g_releases.push_back(lp);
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
        g_releases.clear();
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
    // The window's pixels, 0xFFRRGGBB.
    std::vector<uint32_t> Shown(int& width, int& height) {
        SDL_Surface* surface = SDL_GetWindowSurface(Native());
        EXPECT_NE(surface, nullptr) << SDL_GetError();
        if (!surface) return {};
        width = surface->w;
        height = surface->h;
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        EXPECT_EQ(SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                    SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4),
                  0);
        for (uint32_t& p : pixels) p |= 0xFF000000;
        return pixels;
    }
    // The window's pixels as a renderer showing it drew them.
    std::vector<uint32_t> Rendered(int& width, int& height) {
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
    void CheckLetterboxed(uint32_t left, uint32_t right, bool rendered = false) {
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
            const std::vector<uint32_t> shown = rendered ? Rendered(w, h) : Shown(w, h);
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
    // Where a pointer moved to a window pixel lands in the picture.
    IntPoint PointerLandsAt(int x, int y) {
        g_moves.clear();
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(Native());
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        Drain();
        if (g_moves.empty()) return {-1, -1};
        return {LowWord(uint32_t(g_moves.back())), HighWord(uint32_t(g_moves.back()))};
    }

    // Where the pointer lands for each of the window pixels, released there one after another.
    std::vector<IntPoint> ReleasesLandAt(const std::vector<IntPoint>& pixels) {
        g_releases.clear();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(Native());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_RELEASED;
        constexpr size_t kBatch = 4096;  // well inside SDL's queue
        for (size_t i = 0; i < pixels.size(); ++i) {
            e.button.x = pixels[i].x;
            e.button.y = pixels[i].y;
            SDL_PushEvent(&e);
            if ((i + 1) % kBatch == 0 || i + 1 == pixels.size()) Drain();
        }
        std::vector<IntPoint> landed;
        for (const int32_t lp : g_releases) landed.push_back({LowWord(uint32_t(lp)), HighWord(uint32_t(lp))});
        return landed;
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

// The picture goes into the window's own surface: no renderer is made, and no GL is probed for
// the surface either.
TEST_F(SdlPresent, TheWindowsOwnSurfaceShowsThePictureWithoutARenderer) {
    PresentHalves();
    EXPECT_EQ(SDL_GetRenderer(Native()), nullptr);
    EXPECT_EQ(std::string(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)), "0");
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = Shown(w, h);
    ASSERT_EQ(w, kPictureWidth);
    EXPECT_EQ(shown[0], kLeftColour);
    EXPECT_EQ(shown.back(), kRightColour);
}

// A window that a renderer shows already (as one without a surface of its own is shown) keeps it:
// the renderer letterboxes the picture and SDL maps the pointer, which is not mapped twice.
TEST_F(SdlPresent, AWindowThatARendererShowsKeepsItAndItsPointerMapping) {
    ASSERT_NE(SDL_CreateRenderer(Native(), -1, SDL_RENDERER_SOFTWARE), nullptr) << SDL_GetError();
    CheckLetterboxed(kLeftColour, kRightColour, true);
    Resize(400, 200);  // the picture shows at 67..333 x 0..200, 5/3 of its size
    PresentHalves();
    EXPECT_EQ(PointerLandsAt(200, 100), (IntPoint{79, 60}));
    EXPECT_EQ(PointerLandsAt(332, 199), (IntPoint{159, 119}));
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
    // Window column 200 shows picture column 80: the stretch samples each window pixel's centre.
    const Case cases[] = {{200, 100, 80, 60}, {67, 0, 0, 0}, {332, 199, 159, 119}};
    for (const Case& c : cases)
        EXPECT_EQ(PointerLandsAt(c.windowX, c.windowY), (IntPoint{c.pictureX, c.pictureY}))
            << c.windowX << ", " << c.windowY;
}

// A window made anew under a still pointer, as a change of screen mode makes it, gets a motion
// before its picture is first shown: that motion, and the cursor's place, land in the picture the
// display opened for the window, not in the window's own pixels.
TEST_F(SdlPresent, AMotionBeforeTheFirstPictureLandsInThePictureTheDisplayOpened) {
    Resize(400, 200);  // the picture will show at 67..333 x 0..200, 5/3 of its size
    EXPECT_EQ(PointerLandsAt(200, 100), (IntPoint{80, 60}));
    IntPoint screen;
    ASSERT_TRUE(GetCursorScreenPos(screen));
    EXPECT_EQ(ScreenToClient(window_, screen), (IntPoint{80, 60}));
    EXPECT_EQ(PointerLandsAt(332, 199), (IntPoint{159, 119}));
}

// A picture whose pixels hold their own column and row, shown in windows whose scale puts SDL's
// centre-sampled columns and rows off the floor of the division: at every window pixel of the
// picture, the pointer lands on the picture pixel shown there.
TEST_F(SdlPresent, EveryPixelOfTheScaledPictureSendsThePointerToThePixelItShows) {
    constexpr int kWidth = 800, kHeight = 600, kRowShift = 12;
    constexpr uint32_t kCoordinates = 0xFFFFFF;
    const auto coded = [](IntPoint p) { return uint32_t(p.y) << kRowShift | uint32_t(p.x); };
    std::vector<uint32_t> bits;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) bits.push_back(coded({x, y}));
    const PictureView picture{reinterpret_cast<const uint8_t*>(bits.data()),
                              kWidth,
                              kHeight,
                              kWidth * 4,
                              SDL_PIXELFORMAT_RGB888,
                              IntRect{0, 0, kWidth, kHeight}};
    SurfacePresenter presenter;
    for (const IntPoint size : {IntPoint{1280, 1024}, IntPoint{1366, 768}, IntPoint{801, 601}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        Resize(size.x, size.y);
        IntRect drawn;
        ASSERT_TRUE(presenter.Show(Native(), window_, picture, drawn));
        int w = 0, h = 0;
        const std::vector<uint32_t> shown = Shown(w, h);
        ASSERT_EQ(w, size.x);
        const Letterbox box = LetterboxFor(w, h, kWidth, kHeight);
        std::vector<IntPoint> pixels;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x) pixels.push_back({x, y});
        const std::vector<IntPoint> landed = ReleasesLandAt(pixels);
        ASSERT_EQ(landed.size(), pixels.size());
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t there =
                shown[size_t(pixels[i].y) * size_t(w) + size_t(pixels[i].x)] & kCoordinates;
            if (coded(landed[i]) == there) continue;
            if (wrong++ == 0)
                ADD_FAILURE() << "at " << pixels[i].x << ", " << pixels[i].y << " the pointer lands on "
                              << landed[i].x << ", " << landed[i].y << "; the window shows "
                              << (there & ((1u << kRowShift) - 1)) << ", " << (there >> kRowShift);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Only the changed part is drawn and pushed: whatever else the window's surface holds stays. After
// anything that may lose what the window shows, the next presentation brings all of it back.
TEST_F(SdlPresent, AChangeDrawsOnlyItsPartUntilTheWindowIsExposed) {
    PresentHalves();
    const SDL_Rect stain{4, 4, 8, 8};
    constexpr uint32_t kStain = 0xFF00FF00;
    const RECT change{70, 30, 90, 50};
    constexpr uint64_t kChangePixels = 20 * 20, kWholePixels = kPictureWidth * kPictureHeight;
    auto fillChange = [&] {
        DDBLTFX fx;
        fx.dwFillColor = 0x00FFFF00;
        RECT area = change;
        ASSERT_EQ(primary_->Blt(&area, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    };
    const Uint8 exposures[] = {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED,
                               SDL_WINDOWEVENT_SIZE_CHANGED};
    for (const Uint8 exposure : exposures) {
        SCOPED_TRACE(int(exposure));
        SDL_Surface* surface = SDL_GetWindowSurface(Native());
        ASSERT_NE(surface, nullptr);
        SDL_FillRect(surface, &stain, SDL_MapRGB(surface->format, 0, 0xFF, 0));
        uint64_t before = UploadedPixelCount();
        fillChange();
        EXPECT_EQ(UploadedPixelCount() - before, kChangePixels);
        int w = 0, h = 0;
        std::vector<uint32_t> shown = Shown(w, h);
        EXPECT_EQ(shown[size_t(stain.y) * size_t(w) + size_t(stain.x)], kStain);
        EXPECT_EQ(shown[size_t(40) * size_t(w) + 80], 0xFFFFFF00u);

        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(Native());
        e.window.event = exposure;
        SDL_PushEvent(&e);
        Drain();
        before = UploadedPixelCount();
        fillChange();
        EXPECT_EQ(UploadedPixelCount() - before, kWholePixels);
        shown = Shown(w, h);
        EXPECT_EQ(shown[size_t(stain.y) * size_t(w) + size_t(stain.x)], kLeftColour);
    }
}

// A change drawn on another thread waits, as a copy, for the presenting thread, which then shows
// just that part over what the window showed.
TEST_F(SdlPresent, AChangeFromAnotherThreadShowsWhenThePresentingThreadTakesItUp) {
    PresentHalves();
    SDL_Surface* surface = SDL_GetWindowSurface(Native());
    ASSERT_NE(surface, nullptr);
    const SDL_Rect stain{4, 4, 8, 8};
    SDL_FillRect(surface, &stain, SDL_MapRGB(surface->format, 0, 0xFF, 0));
    std::thread([&] {
        DDBLTFX fx;
        fx.dwFillColor = 0x00FFFF00;
        RECT area{70, 30, 90, 50};
        EXPECT_EQ(primary_->Blt(&area, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    }).join();
    int w = 0, h = 0;
    auto at = [&](const std::vector<uint32_t>& shown, int x, int y) {
        return shown[size_t(y) * size_t(w) + size_t(x)];
    };
    EXPECT_EQ(at(Shown(w, h), 80, 40), kRightColour);
    const uint64_t before = UploadedPixelCount();
    PresentPending();
    EXPECT_EQ(UploadedPixelCount() - before, 20u * 20u);
    const std::vector<uint32_t> shown = Shown(w, h);
    EXPECT_EQ(at(shown, 80, 40), 0xFFFFFF00u);
    EXPECT_EQ(at(shown, 70, 30), 0xFFFFFF00u);
    EXPECT_EQ(at(shown, 69, 30), kLeftColour);
    EXPECT_EQ(at(shown, stain.x, stain.y), 0xFF00FF00u);
}

// How the window showed pictures before it drew into its own surface, kept as the measure of what
// it must show: SDL's software renderer with the picture's logical size, the picture uploaded into
// a texture of the window's format (converted on the way where the formats differ), the window
// cleared and the texture copied onto it.
class RendererOracle {
public:
    RendererOracle(const SDL_Surface* window, int pictureWidth, int pictureHeight)
        : format_(window->format->format),
          surface_(SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 0, format_)),
          renderer_(SDL_CreateSoftwareRenderer(surface_)),
          texture_(SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, pictureWidth,
                                     pictureHeight)) {
        SDL_RenderSetLogicalSize(renderer_, pictureWidth, pictureHeight);
    }
    ~RendererOracle() {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    RendererOracle(const RendererOracle&) = delete;
    RendererOracle& operator=(const RendererOracle&) = delete;

    void Show(const PictureView& p) {
        const SDL_Rect r{p.changed.left, p.changed.top, p.changed.Width(), p.changed.Height()};
        const uint8_t* from = p.bits + r.y * p.pitch + r.x * SDL_BYTESPERPIXEL(p.format);
        if (p.format == format_) {
            SDL_UpdateTexture(texture_, &r, from, p.pitch);
        } else {
            void* to = nullptr;
            int pitch = 0;
            ASSERT_EQ(SDL_LockTexture(texture_, &r, &to, &pitch), 0);
            SDL_ConvertPixels(r.w, r.h, p.format, from, p.pitch, format_, to, pitch);
            SDL_UnlockTexture(texture_);
        }
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }
    const SDL_Surface* Pixels() const { return surface_; }

private:
    uint32_t format_;
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
};

// Window pixels that differ between two surfaces of one size and format; the first one is named.
int Differing(const SDL_Surface* a, const SDL_Surface* b, std::string& first) {
    int count = 0;
    const int bytes = a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
        // A row that agrees whole is one comparison: a sanitizer checks each comparison's bytes.
        if (std::memcmp(ra, rb, size_t(a->w) * size_t(bytes)) == 0) continue;
        for (int x = 0; x < a->w; ++x) {
            if (std::memcmp(ra + x * bytes, rb + x * bytes, size_t(bytes)) == 0) continue;
            if (count++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
        }
    }
    return count;
}

// A picture of random bytes with a pitch wider than its rows by the slack.
struct RandomPicture {
    RandomPicture(int w, int h, uint32_t f, int slack, std::mt19937& random)
        : width(w),
          height(h),
          format(f),
          pitch(w * SDL_BYTESPERPIXEL(f) + slack),
          bits(size_t(pitch) * size_t(h)) {
        Scramble({0, 0, w, h}, random);
    }
    void Scramble(const IntRect& r, std::mt19937& random) {
        const int bytes = SDL_BYTESPERPIXEL(format);
        for (int y = r.top; y < r.bottom; ++y)
            for (int i = r.left * bytes; i < r.right * bytes; ++i)
                bits[size_t(y * pitch + i)] = uint8_t(random());
    }
    PictureView View(const IntRect& changed) const {
        return {bits.data(), width, height, pitch, format, changed};
    }

    int width, height;
    uint32_t format;
    int pitch;
    std::vector<uint8_t> bits;
};

IntRect RandomArea(int width, int height, std::mt19937& random) {
    const int left = int(random() % uint32_t(width)), top = int(random() % uint32_t(height));
    return {left, top, left + 1 + int(random() % uint32_t(width - left)),
            top + 1 + int(random() % uint32_t(height - top))};
}

// Random pictures of several sizes and formats in windows of several sizes, whole and then changed
// in parts: the window shows exactly the pixels the renderer showed, bars included.
TEST_F(SdlPresent, TheWindowShowsExactlyWhatTheSoftwareRendererShowed) {
    struct Picture {
        int width, height;
        uint32_t format;
        int slack;  // a slack that is no whole number of pixels leaves rows off their pixels' alignment
    };
    const Picture pictures[] = {
        {160, 120, SDL_PIXELFORMAT_RGB888, 12}, {161, 97, SDL_PIXELFORMAT_RGB565, 12},
        {97, 161, SDL_PIXELFORMAT_RGB888, 13},  {800, 600, SDL_PIXELFORMAT_RGB565, 12},
        {800, 600, SDL_PIXELFORMAT_RGB888, 12}, {33, 7, SDL_PIXELFORMAT_RGB555, 12},
        {160, 120, SDL_PIXELFORMAT_RGB888, 2}};
    // Same proportions, wider, taller, odd, one that loses a row to rounding, and full screens.
    const IntPoint windows[] = {{160, 120}, {400, 200}, {320, 400},   {1279, 1023},
                                {63, 40},   {800, 600}, {1280, 1024}, {1920, 1080}};
    constexpr int kChanges = 6;
    std::mt19937 random(41);
    for (const Picture& p : pictures) {
        RandomPicture picture(p.width, p.height, p.format, p.slack, random);
        SurfacePresenter presenter;
        for (const IntPoint& size : windows) {
            SCOPED_TRACE(testing::Message()
                         << p.width << " x " << p.height << " " << SDL_GetPixelFormatName(p.format)
                         << " with " << p.slack << " bytes of slack in " << size.x << " x " << size.y);
            Resize(size.x, size.y);
            SDL_Surface* window = SDL_GetWindowSurface(Native());
            ASSERT_NE(window, nullptr);
            RendererOracle oracle(window, p.width, p.height);
            IntRect change{0, 0, p.width, p.height};
            for (int step = 0; step <= kChanges; ++step) {
                if (step > 0) {
                    change = step == 1   ? IntRect{p.width - 1, 0, p.width, p.height}   // the last column
                             : step == 2 ? IntRect{0, p.height - 1, p.width, p.height}  // the last row
                                         : RandomArea(p.width, p.height, random);
                    picture.Scramble(change, random);
                }
                oracle.Show(picture.View(change));
                IntRect drawn;
                ASSERT_TRUE(presenter.Show(Native(), window_, picture.View(change), drawn));
                EXPECT_EQ(drawn, (step == 0 ? IntRect{0, 0, p.width, p.height} : change));
                std::string first;
                EXPECT_EQ(Differing(oracle.Pixels(), SDL_GetWindowSurface(Native()), first), 0)
                    << "step " << step << ", first at " << first;
            }
        }
    }
}

}  // namespace
