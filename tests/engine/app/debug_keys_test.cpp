/*
 * Checks the debug keys and the tools behind them: profiler, speed and single step, overlays,
 * screenshots, image dump and video statistics. Keys go straight to the application through
 * PressDebugKey or arrive through the headless window; the tests then look at fields, message
 * boxes and written files. Overlay checks fill the drawing surface with one colour, let the
 * application draw, add a reference overlay elsewhere and compare both areas within one
 * screenshot. Tests that write files enter a temporary folder, after initialisation where there is
 * one, because the start moves the working folder.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "../graphics/test_helpers.h"
#include "engine/fonts/SysFont.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/util/Profiler.h"
#include "engine/util/Stopwatch.h"
#include "platform/system/clock.h"
#include "platform/system/dxresult.h"
#include "platform/system/file.h"
#include "support/test_env.h"

namespace {

using namespace apptest;
using namespace platform;
namespace fs = std::filesystem;

// Virtual key codes. kF11 is 122 in decimal, the number the widget log shows for it.
constexpr int kF2 = 0x71, kF3 = 0x72, kF8 = 0x77, kF11 = 0x7A;

// The order matters to the short forms in the tests: {true, false, false} is Shift and {false,
// false, true} is Alt.
struct Mods {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// A debug key as the application sees it: the modifiers are the widget manager's key flags.
bool PressDebugKey(TestApp& app, int key, Mods mods = {}) {
    // All three flags are written, so a modifier left from elsewhere cannot change the result.
    auto& down = app.mWidgetManager->mKeyDown;
    down[VK_SHIFT] = mods.shift;
    down[VK_CONTROL] = mods.ctrl;
    down[VK_MENU] = mods.alt;
    const bool consumed = app.OnDebugKey(key);
    // Released again after the key, or the next key pressed would still see the modifier.
    down[VK_SHIFT] = down[VK_CONTROL] = down[VK_MENU] = false;
    return consumed;
}

class DebugKeysTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        saved_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(saved_);
        AppTest::TearDown();
    }
    // The debug files go into the working folder, which initialisation moves to the program's
    // folder: the tests work in a fresh one.
    std::string EnterTempFolder() {
        dir = kandrel::test::MakeTempDir("work");
        fs::current_path(dir);
        return dir;
    }
    std::string dir;

private:
    fs::path saved_;
};

// Writes 32-bit words straight into the display's drawing surface (the headless display runs at
// 32 bits), so what a screenshot must hold is known exactly.
void FillSurface(TestApp& app, const std::function<uint32_t(int, int)>& word) {
    DirectDrawSurface* surface = app.display->mDrawSurface;
    DDSURFACEDESC2 desc;
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_FALSE(FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)));
    ASSERT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);
    for (uint32_t y = 0; y < desc.dwHeight; ++y) {
        // lPitch counts bytes and can exceed four times the width, so the row address is worked
        // out on a byte pointer before the cast to words.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
        for (uint32_t x = 0; x < desc.dwWidth; ++x) row[x] = word(static_cast<int>(x), static_cast<int>(y));
    }
    surface->Unlock(nullptr);
}

// The overlay as it should read, made on the same display and drawn at a free place of the
// screen (away from the software cursor's corner): black, the text in white from x 2 on the font's baseline.
constexpr int kReferenceX = 200, kReferenceY = 200;
// Must run after the drawing pass, since Paint refills the whole surface and would wipe it. The
// size of the box comes back through width and height, from which the tests work out where the
// application's own overlay should be.
void DrawReferenceOverlay(TestApp& app, const std::string& text, int& width, int& height) {
    Plinth::SysFont font(&app, "Tahoma", 8, ANSI_CHARSET);
    Plinth::DDImage image(app.display);
    // The width is fixed at 50, so the box keeps its size whatever the text; only the height
    // follows the font.
    image.Allocate(50, font.GetHeight() + 4);
    image.SetAlphaFlags(false, false);
    image.SetVolatile(true);
    image.mWantsSurface = true;
    image.DropPixelsKeepDisplayCopy();
    {
        Plinth::Graphics g(&image);
        g.SetColor(Plinth::Color(0, 0, 0));
        g.FillRect(0, 0, image.GetWidth(), image.GetHeight());
        g.SetFont(&font);
        g.SetColor(Plinth::Color(255, 255, 255));
        g.DrawText(text, 2, font.GetAscent());
    }
    // Drawn through the screen image like other pictures, so the reference goes through the same
    // conversion to display pixels.
    Plinth::Graphics(app.display->ScreenImage()).DrawImageAt(&image, kReferenceX, kReferenceY);
    width = image.GetWidth();
    height = image.GetHeight();
}

// Copies row by row without a range check; the rectangle must lie inside the image.
std::vector<uint32_t> Region(const ImageLib::Image& image, int x, int y, int w, int h) {
    std::vector<uint32_t> out;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) out.push_back(image.Row(row)[col]);
    return out;
}

// Alpha is masked out because screenshots are opaque: black reads as 0xFF000000 there. The tests
// use this to make sure that the compared area holds visible text and is not just a black box.
bool HasNonBlack(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels)
        if ((p & 0xFFFFFF) != 0) return true;
    return false;
}

// The key table: each key with its modifiers, the answer and the effect.
TEST_F(DebugKeysTest, KeyTableAnswersAndEffects) {
    TestApp app;
    app.InitializeApplication();
    EnterTempFolder();
    // before prepares the state and check looks at the effect; either may be empty. consumed is
    // the answer expected from OnDebugKey.
    struct Case {
        const char* name;
        int key;
        Mods mods;
        bool consumed;
        std::function<void()> before;
        std::function<void()> check;
    };
    // The cases share one application and run in this order, each starting from the state the
    // previous one left. The second F2 needs the first, and Shift+F3 expects the overlay hidden by
    // the F3 before it. A new case has to fit into that chain.
    const std::vector<Case> cases = {
        {"Alt+R clears the key flags",
         'R',
         {false, false, true},
         false,
         [&] { app.mWidgetManager->mKeyDown['Q'] = true; },
         [&] { EXPECT_FALSE(app.mWidgetManager->mKeyDown['Q']); }},
        {"R alone does nothing",
         'R',
         {},
         false,
         [&] { app.mWidgetManager->mKeyDown['Q'] = true; },
         [&] {
             EXPECT_TRUE(app.mWidgetManager->mKeyDown['Q']);
             // Clears the flag by hand, since R without Alt left it set for the cases that follow.
             app.mWidgetManager->mKeyDown['Q'] = false;
         }},
        {"F2 starts the profiler",
         kF2,
         {},
         false,
         [&] { app.mTimeOwed = 80; },
         [&] {
             EXPECT_TRUE(Plinth::ProfilingActive());
             // The 80 ms owed are dropped and the sample time is set to now, so the game does not
             // try to catch up on time from before the profile.
             EXPECT_EQ(app.mTimeOwed, 0);
             EXPECT_EQ(app.mLastSample, TickCount());
         }},
        {"F2 again stops it and shows the report",
         kF2,
         {},
         false,
         [&] {
             boxes.clear();
             app.mTimeOwed = 80;
         },
         [&] {
             EXPECT_FALSE(Plinth::ProfilingActive());
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].caption, "Perf Results");
             // rfind with start position 0 can match only at the beginning, so a result of 0 means
             // the text starts with these words. The figures after them vary.
             EXPECT_EQ(boxes[0].text.rfind("Total Time: ", 0), 0u);
             EXPECT_EQ(app.mTimeOwed, 0);
         }},
        {"F3 shows the overlay",
         kF3,
         {},
         false,
         [&] { app.fake->Take(); },
         [&] {
             EXPECT_TRUE(app.mOverlayShown);
             EXPECT_EQ(app.mOverlayMode, 0);
             // Exactly one request to repaint everything, and nothing else, reaches the widgets.
             EXPECT_EQ(app.fake->Take(), std::vector<std::string>{"all dirty"});
         }},
        {"F3 again hides it", kF3, {}, false, nullptr, [&] { EXPECT_FALSE(app.mOverlayShown); }},
        {"Shift+F3 shows it in the next mode",
         kF3,
         {true, false, false},
         false,
         nullptr,
         [&] {
             EXPECT_TRUE(app.mOverlayShown);
             // The overlay was hidden, so one press both shows it and moves the mode from 0 to 1.
             EXPECT_EQ(app.mOverlayMode, 1);
         }},
        {"Shift+F3 again goes back to mode 0",
         kF3,
         {true, false, false},
         false,
         nullptr,
         [&] {
             EXPECT_TRUE(app.mOverlayShown);
             // There are two modes, so the next after 1 is 0 again; the overlay stays visible
             // while the mode changes.
             EXPECT_EQ(app.mOverlayMode, 0);
         }},
        {"Ctrl+F10 slows down",
         VK_F10,
         {false, true, false},
         true,
         nullptr,
         [&] { EXPECT_EQ(app.mSpeed, 0.25); }},
        {"Ctrl+F10 again restores",
         VK_F10,
         {false, true, false},
         true,
         nullptr,
         [&] { EXPECT_EQ(app.mSpeed, 1.0); }},
        {"Ctrl+F10 from another speed slows down",
         VK_F10,
         {true, true, false},
         true,
         [&] { app.mSpeed = 1.5; },
         [&] {
             // The key does not simply flip between two speeds: 0.25 goes back to 1.0, while
             // another speed, here 1.5, goes to 0.25.
             EXPECT_EQ(app.mSpeed, 0.25);
             EXPECT_EQ(app.mStepMode, 0);  // Ctrl wins over Shift
             app.mSpeed = 1.0;
         }},
        {"F10 holds after one step", VK_F10, {}, true, nullptr, [&] { EXPECT_EQ(app.mStepMode, 1); }},
        {"Shift+F10 runs on",
         VK_F10,
         {true, false, false},
         true,
         [&] { app.mTimeOwed = 50; },
         [&] {
             EXPECT_EQ(app.mStepMode, 0);
             // The 50 ms owed from the held time are dropped, so the game runs on without a burst
             // of updates.
             EXPECT_EQ(app.mTimeOwed, 0);
         }},
        {"F11 takes a screenshot",
         kF11,
         {},
         true,
         nullptr,
         [&] { EXPECT_TRUE(FileExists(dir + "/_screenshots/image1.png")); }},
        {"Shift+F11 dumps the images",
         kF11,
         {true, false, false},
         true,
         nullptr,
         [&] { EXPECT_TRUE(FileExists(dir + "/_dump/imagelist.html")); }},
        {"F8 shows the video statistics",
         kF8,
         {},
         true,
         [&] { boxes.clear(); },
         [&] {
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].caption, "Video Stats");
         }},
        {"Shift+F8 switches 3-D on",
         kF8,
         {true, false, false},
         true,
         [&] { boxes.clear(); },
         [&] {
             EXPECT_TRUE(app.Is3DActive());
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].text, "3D-Mode: ON");
             EXPECT_EQ(boxes[0].caption, "Mode Switch");
         }},
        {"Shift+F8 again switches it off",
         kF8,
         {true, false, false},
         true,
         [&] { boxes.clear(); },
         [&] {
             EXPECT_FALSE(app.Is3DActive());
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].text, "3D-Mode: OFF");
         }},
        {"other keys are left alone",
         'A',
         {true, true, true},
         false,
         [&] { boxes.clear(); },
         [&] { EXPECT_TRUE(boxes.empty()); }},
        {"F1 is not a debug key", 0x70, {}, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) c.before();
        // The scoped trace above names the case in the failure message, as all cases share this
        // line.
        EXPECT_EQ(PressDebugKey(app, c.key, c.mods), c.consumed);
        if (c.check) c.check();
    }
}

// F10 holds the game after exactly one update and one draw; Shift+F10 lets it run on.
TEST_F(DebugKeysTest, SingleStepHoldsAfterOneUpdate) {
    TestApp app;
    app.InitializeApplication();
    app.mLoadingFinished = true;
    PressDebugKey(app, VK_F10);
    // Throws away what the start and the key logged, so that the counts below cover only the
    // steps.
    app.fake->Take();
    // Forty steps are far more than one update and one draw need, so a hold that failed would show
    // up as higher counts.
    for (int i = 0; i < 40; ++i) app.ApplicationStep(nullptr);
    std::vector<std::string> log = app.fake->Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "U"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "P"), 1);
    // Mode 1, set by the key, lets one step through; after it the mode is 2 and the game is held.
    // Shift+F10 sets it to 0.
    EXPECT_EQ(app.mStepMode, 2);

    PressDebugKey(app, VK_F10, {true, false, false});
    for (int i = 0; i < 40; ++i) app.ApplicationStep(nullptr);
    log = app.fake->Take();
    // Only more than one is asked for, since the exact number of updates depends on how time
    // passes during the steps.
    EXPECT_GT(std::count(log.begin(), log.end(), "U"), 1);
}

// The keys arrive through the window only while debug keys are on (Ctrl+Alt+D); a consumed key
// never reaches the widgets.
TEST_F(DebugKeysTest, KeysThroughTheWindowNeedDebugKeysOn) {
    TestApp app;
    app.InitializeApplication();
    EnterTempFolder();
    // Input given to the headless window is handled during application steps, so each group of
    // keys is followed by some.
    auto pump = [&] {
        for (int i = 0; i < 20; ++i) app.ApplicationStep(nullptr);
    };
    hb->KeyDown(app.mMainWindow, kF11);
    hb->KeyUp(app.mMainWindow, kF11);
    pump();
    EXPECT_FALSE(FileExists(dir + "/_screenshots"));
    std::vector<std::string> log = app.fake->Take();
    // With debug keys off, F11 is an ordinary key: it reaches the widgets as 122 and no screenshot
    // folder appears.
    EXPECT_NE(std::find(log.begin(), log.end(), "keydown 122"), log.end());

    // Both modifiers are still down when D arrives, which is what makes it the switch for debug
    // keys.
    hb->KeyDown(app.mMainWindow, VK_CONTROL);
    hb->KeyDown(app.mMainWindow, VK_MENU);
    hb->KeyDown(app.mMainWindow, 'D');
    hb->KeyUp(app.mMainWindow, 'D');
    hb->KeyUp(app.mMainWindow, VK_MENU);
    hb->KeyUp(app.mMainWindow, VK_CONTROL);
    pump();
    EXPECT_TRUE(app.mDebugKeysEnabled);
    // Empties the log of the switching keys, so that the search below sees only what F11 caused.
    app.fake->Take();
    hb->KeyDown(app.mMainWindow, kF11);
    hb->KeyUp(app.mMainWindow, kF11);
    pump();
    EXPECT_TRUE(FileExists(dir + "/_screenshots/image1.png"));
    log = app.fake->Take();
    EXPECT_EQ(std::find(log.begin(), log.end(), "keydown 122"), log.end());
}

// The next number is one above the largest "image<N>.png"; the file holds the drawing surface.
TEST_F(DebugKeysTest, ScreenshotNumberingAndPixels) {
    TestApp app;
    app.InitializeApplication();
    EnterTempFolder();
    fs::create_directories(dir + "/_screenshots/image20.png");  // a folder, not a screenshot
    // Only image1.png and image7.png count. The others lack a number, have letters after it, start
    // differently, carry a minus sign or have another ending. The largest number is therefore 7
    // and the next file is image8.png.
    for (const char* name : {"image1.png", "image7.png", "image.png", "image12x.png", "shot30.png",
                             "image-9.png", "image99.jpg"})
        kandrel::test::WriteFileBytes(dir + "/_screenshots/" + name, "x");

    // The value changes with x and y, and the three colour bytes differ: (1, 0) gives 0x010203.
    // Swapped axes or swapped colour channels therefore show up as wrong pixels.
    auto word = [](int x, int y) { return static_cast<uint32_t>(x * 0x10203 + y * 0x30507) & 0xFFFFFF; };
    FillSurface(app, word);
    app.mTimeOwed = 55;
    app.TakeScreenshot();
    EXPECT_EQ(app.mTimeOwed, 0);

    std::unique_ptr<ImageLib::Image> shot = ImageLib::ReadPngFile(dir + "/_screenshots/image8.png");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 640);
    ASSERT_EQ(shot->height, 480);
    // Counting the differences gives one failure message instead of up to 307,200, one for each
    // pixel.
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) wrong += shot->Row(y)[x] != (0xFF000000u | word(x, y));
    EXPECT_EQ(wrong, 0);

    app.TakeScreenshot();
    // image8.png now exists and is the largest, so the number goes up by one.
    EXPECT_TRUE(FileExists(dir + "/_screenshots/image9.png"));
}

TEST_F(DebugKeysTest, NoDisplayNoScreenshot) {
    TestApp app;
    // InitializeApplication is not called, so there is no display to copy from. The call then
    // leaves the time owed at 30 as well, where a real screenshot sets it to 0.
    EnterTempFolder();
    app.mTimeOwed = 30;
    app.TakeScreenshot();
    EXPECT_FALSE(FileExists(dir + "/_screenshots"));
    EXPECT_EQ(app.mTimeOwed, 30);
}

// Not black, so the overlay's black box stands out from it. The top byte is 0 here and reads 255
// in a screenshot.
constexpr uint32_t kBackground = 0x00336699;

// A drawing pass over a screen of one colour, as the reference is drawn on.
bool Paint(TestApp& app) {
    // Refilling removes the overlay and the reference of the previous round, so whatever is found
    // afterwards was drawn in this one.
    FillSurface(app, [](int, int) { return kBackground; });
    return app.PaintDirtyWidgets();
}

// Takes a screenshot and answers the area at (x, y), and the reference.
struct Shot {
    std::vector<uint32_t> area;
    std::vector<uint32_t> reference;
    std::unique_ptr<ImageLib::Image> image;
};
// n is the number the new screenshot will get. The folder starts empty, so callers count up from
// 1, once for each call.
Shot ShootArea(TestApp& app, const std::string& dir, int n, int x, int y, int w, int h) {
    app.TakeScreenshot();
    Shot s;
    s.image = ImageLib::ReadPngFile(dir + "/_screenshots/image" + std::to_string(n) + ".png");
    // An unreadable file leaves image null and both areas empty; image must be checked before its
    // rows are used.
    if (!s.image) return s;
    s.area = Region(*s.image, x, y, w, h);
    // Taken from the same screenshot as the overlay, so both passed through the same surface and
    // the same file format.
    s.reference = Region(*s.image, kReferenceX, kReferenceY, w, h);
    return s;
}

// The frame-rate overlay: "FPS: 0" after a reset, then the frames of each second.
TEST_F(DebugKeysTest, FrameRateOverlayIsPlacedBottomRight) {
    TestApp app;
    app.InitializeApplication();
    EnterTempFolder();
    PressDebugKey(app, kF3);
    ASSERT_TRUE(Paint(app));
    int w = 0, h = 0;
    DrawReferenceOverlay(app, "FPS: 0", w, h);
    // The box keeps 10 pixels from the right and bottom edges. It is 50 wide, so x0 is 640 - 50 -
    // 10 = 580.
    const int x0 = 640 - w - 10, y0 = 480 - h - 10;
    Shot shot = ShootArea(app, dir, 1, x0, y0, w, h);
    ASSERT_TRUE(shot.image);
    EXPECT_TRUE(HasNonBlack(shot.area));
    EXPECT_EQ(shot.area, shot.reference);
    // Nothing around it is touched.
    const uint32_t background = 0xFF000000u | kBackground;
    // One pixel above the box, one to its left and one diagonally past its lower right corner.
    EXPECT_EQ(shot.image->Row(y0 - 1)[x0], background);
    EXPECT_EQ(shot.image->Row(y0)[x0 - 1], background);
    EXPECT_EQ(shot.image->Row(y0 + h)[x0 + w], background);

    // 25 frames in one second.
    for (int i = 0; i < 25; ++i) {
        // 25 passes of 40 ms make 1000 ms, so the last one completes the second and the label
        // changes to 25.
        hb->Clock().AdvanceMs(40);
        Paint(app);
    }
    DrawReferenceOverlay(app, "FPS: 25", w, h);
    // The position still holds, because the size of the box does not depend on the text.
    shot = ShootArea(app, dir, 2, x0, y0, w, h);
    EXPECT_EQ(shot.area, shot.reference);

    // Hidden: the picture under it stays as drawn.
    PressDebugKey(app, kF3);
    Paint(app);
    shot = ShootArea(app, dir, 3, x0, y0, w, h);
    ASSERT_TRUE(shot.image);
    // A point just inside the box, which would not show the background if the overlay were still
    // drawn.
    EXPECT_EQ(shot.image->Row(y0 + 2)[x0 + 2], background);
}

// The pointer overlay, and the demo's remaining time above it, redrawn at most once a second.
TEST_F(DebugKeysTest, PointerAndDemoTimeOverlays) {
    TestApp app;
    app.InitializeApplication();
    EnterTempFolder();
    // From a hidden overlay in mode 0, Shift+F3 leads to mode 1, which shows the pointer position.
    PressDebugKey(app, kF3, {true, false, false});
    app.mWidgetManager->mLastPointerX = 123;
    app.mWidgetManager->mLastPointerY = 45;
    app.mDemo->mPlaying = true;
    app.mDemo->mLength = 100000;  // 1,000,000 ms at 10 ms an update
    // With no update done the whole length remains: 100,000 updates of 10 ms are 1000 seconds, or
    // 16 minutes and 40 seconds.
    app.mUpdateCount = 0;
    ASSERT_TRUE(Paint(app));
    int w = 0, h = 0;
    DrawReferenceOverlay(app, "123,45", w, h);
    Shot shot = ShootArea(app, dir, 1, 640 - w - 10, 480 - h - 10, w, h);
    EXPECT_TRUE(HasNonBlack(shot.area));
    EXPECT_EQ(shot.area, shot.reference);
    // The demo box sits 5 pixels above the pointer box: from 480 - h - 10 up by 5 and by another
    // h.
    const int demoY = 480 - h - h - 15;
    // A new pass clears the pointer reference, since the demo time's reference goes to the same
    // place.
    ASSERT_TRUE(Paint(app));
    DrawReferenceOverlay(app, "00:16:40", w, h);
    shot = ShootArea(app, dir, 2, 640 - w - 10, demoY, w, h);
    EXPECT_TRUE(HasNonBlack(shot.area));
    EXPECT_EQ(shot.area, shot.reference);

    // Half a second later the time is not redrawn; a second later it is.
    app.mUpdateCount = 100;
    hb->Clock().AdvanceMs(500);
    Paint(app);
    DrawReferenceOverlay(app, "00:16:40", w, h);
    shot = ShootArea(app, dir, 3, 640 - w - 10, demoY, w, h);
    EXPECT_EQ(shot.area, shot.reference);
    // Together with the first half second this makes the full second after which the text may
    // change.
    hb->Clock().AdvanceMs(500);
    Paint(app);
    DrawReferenceOverlay(app, "00:16:39", w, h);
    shot = ShootArea(app, dir, 4, 640 - w - 10, demoY, w, h);
    EXPECT_EQ(shot.area, shot.reference);
    app.mDemo->mPlaying = false;
}

TEST_F(DebugKeysTest, ImageDumpListsSizesAndWritesPictures) {
    TestApp app;
    EnterTempFolder();
    // Left over from an earlier dump; the new dump has to clear the folder, files in sub-folders
    // included.
    fs::create_directories(dir + "/_dump/old");
    kandrel::test::WriteFileBytes(dir + "/_dump/old/left.txt", "x");

    // 128 x 128, white on odd columns and rows: the thumbnail samples exactly those.
    Plinth::MemoryImage grid(&app);
    // Thumbnails are 64 x 64, so each pixel stands for a 2 x 2 block of which only the lower right
    // one is white. Averaging would give a dark grey, sampling that one gives white.
    std::vector<uint32_t> gridPixels(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) gridPixels[y * 128 + x] = (x % 2 && y % 2) ? 0xFFFFFFFF : 0xFF000000;
    grid.SetPixels(gridPixels.data(), 128, 128, true);

    // 100 x 50 with pixels, a display copy and alpha runs: 20000 + 20000 + 5000.
    Plinth::NativeDisplay format = kandrel::test::Display565();
    Plinth::MemoryImage held(&app);
    std::vector<uint32_t> heldPixels(100 * 50);
    // The top bit keeps each alpha at 128 or more, and the multiplication spreads the values, so
    // the later comparison covers alpha as well as colour.
    for (size_t i = 0; i < heldPixels.size(); ++i)
        heldPixels[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    held.SetPixels(heldPixels.data(), 100, 50, true);
    held.GetDisplayFormatPixels(&format);
    held.GetAlphaRuns();
    held.SetVolatile(true);
    // The sizes expected on the page hold only if all three are present at once.
    ASSERT_TRUE(held.PeekPixels() && held.PeekDisplayCopy() && held.PeekAlphaRuns());

    // Has no pixels, so it must be listed with 0 bytes but get no picture files. Images are
    // numbered in the order they were made: grid 0, held 1, empty 2.
    Plinth::MemoryImage empty(&app);

    app.DumpImages();
    EXPECT_FALSE(FileExists(dir + "/_dump/old"));
    const std::string page = kandrel::test::ReadFileBytes(dir + "/_dump/imagelist.html");
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", 0), 0u);
    // The total is 128 x 128 x 4 = 65,536 for the grid plus 45,000 for the second image and 0 for
    // the empty one.
    EXPECT_NE(page.find("\n</B></FONT><BR>\nTotal Image Allocation: 110,536 bytes<BR>"
                        "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>\n"
                        "<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
                        "<TD ALIGN=RIGHT>128 x 128<BR>65,536 bytes</TD>\n"),
              std::string::npos);
    // A column that does not apply to an image gets a blank cell, so the number of blanks between
    // the filled cells fixes the column each value stands in.
    const std::string nb = "<TD>&nbsp;</TD>\n";
    EXPECT_NE(page.find("<TD><A HREF=img0001.png><IMG SRC=thumb0001.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
                        "<TD ALIGN=RIGHT>100 x 50<BR>45,000 bytes</TD>\n"
                        "<TD>mBits<BR>20,000</TD>\n" +
                        nb + nb + nb + "<TD>Volatile</TD>\n" + nb + "<TD>HasAlpha</TD>\n" + nb +
                        "<TD>NativeAlpha<BR>20,000</TD>\n<TD>RLAlpha<BR>5,000</TD>\n" + nb + "</TR>\n"),
              std::string::npos);
    EXPECT_NE(page.find("<TD ALIGN=RIGHT>0 x 0<BR>0 bytes</TD>\n"), std::string::npos);
    // The pixel column adds 65,536 and 20,000 to 85,536. The display copy and the alpha runs come
    // from the second image alone.
    EXPECT_NE(page.find("</TR>\n<TD>Totals</TD>\n<TD>110,536</TD>\n<TD>85,536</TD>\n<TD>0</TD>\n<TD>0</"
                        "TD>\n<TD>0</TD>\n" +
                        nb + nb + nb + nb +
                        "<TD>20,000</TD>\n<TD>5,000</TD>\n<TD>0</TD>\n"
                        "</TABLE></CENTER></BODY></HTML>\n"),
              std::string::npos);

    // The whole picture exactly; the thumbnail took only the white pixels.
    std::unique_ptr<ImageLib::Image> img = ImageLib::ReadPngFile(dir + "/_dump/img0001.png");
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 100);
    // PNG keeps pixels exactly, so the comparison is for equality, alpha included.
    EXPECT_EQ(std::vector<uint32_t>(img->bits.get(), img->bits.get() + img->PixelCount()), heldPixels);
    std::unique_ptr<ImageLib::Image> thumb = ImageLib::ReadJpegFile(dir + "/_dump/thumb0000.jpg");
    ASSERT_TRUE(thumb);
    ASSERT_EQ(thumb->width, 64);
    ASSERT_EQ(thumb->height, 64);
    int dark = 0;
    // JPEG changes values slightly, so white is accepted from 240 up; testing the lowest byte is
    // enough to find a dark pixel.
    for (size_t i = 0; i < thumb->PixelCount(); ++i) dark += (thumb->bits[i] & 0xFF) < 240;
    EXPECT_EQ(dark, 0);
    // The empty image has no pictures.
    EXPECT_FALSE(FileExists(dir + "/_dump/img0002.png"));
    EXPECT_FALSE(FileExists(dir + "/_dump/thumb0002.jpg"));
}

// "_dump" that cannot be made (a file of that name is in the way) ends the dump after a few tries.
TEST_F(DebugKeysTest, ImageDumpGivesUpWhenTheFolderCannotBeMade) {
    TestApp app;
    EnterTempFolder();
    // A plain file cannot be replaced by a folder of the same name, so each try to make the folder
    // fails.
    kandrel::test::WriteFileBytes(dir + "/_dump", "in the way");
    Plinth::MemoryImage image(&app);
    image.Allocate(4, 4);
    const uint32_t before = TickCount();
    app.DumpImages();
    // The pauses are 100 ms each, and none follows the last try.
    EXPECT_EQ(TickCount() - before, 400u);  // four pauses between five tries
    EXPECT_EQ(kandrel::test::ReadFileBytes(dir + "/_dump"), "in the way");
}

TEST_F(DebugKeysTest, VideoStatsText) {
    TestApp app;
    app.InitializeApplication();
    const std::string text = app.VideoStatsText();
    // The text is compared in two parts because the amount of video memory between them is not
    // fixed by the test.
    EXPECT_EQ(text.rfind("3D-Mode is Off (3D is Unsupported on this system)\r\n\r\nVideo Memory: ", 0), 0u);
    // The display runs in 2-D, so no texture is held and each format shows a count and size of 0.
    EXPECT_NE(text.find(" KB\r\n\r\nTexture Memory: 0 KB\r\nA8R8G8B8: 0 - 0 KB\r\nA4R4G4B4: 0 - 0 KB\r\n"
                        "R5G6B5: 0 - 0 KB\r\nPalette8: 0 - 0 KB\r\n"),
              std::string::npos);
}

}  // namespace
