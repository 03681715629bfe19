/*
 * Drives DDInterface through a simulated desktop: a test chooses DesktopSettings, opens the
 * display, draws on its ScreenImage, presents, and reads the resulting ARGB frame back from the
 * platform's capture. The fixture's Open and Frame wrap the two ends of that path. Desktop
 * settings and captured frames live in the platform layer and outlast a display, so they are reset
 * after each test. The cursor tests compare the frame with the drawing itself, because the cursor
 * must appear in the first and not in the second. PartialPresentTest replays one animation with
 * PresentArea and with PresentFrame and compares both the frames and the number of uploaded
 * pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "platform/system/dxresult.h"
#include "engine/graphics/DDInterface.h"
#include "platform/ddraw/present.h"
#include "platform/window/window.h"

using namespace Plinth;
using platform::DesktopOfDepth;
using platform::DesktopSettings;

namespace {

class DisplayInterfaceTest : public ::testing::Test {
protected:
    // The display goes first, so it closes under the desktop it was opened on; only then are the
    // shared settings and the captured frames dropped.
    void TearDown() override {
        display.reset();
        platform::ResetDesktopSettings();
        platform::ForgetPresentedFrames();
    }
    // Builds a fresh display and returns the result of its Open, leaving the judgement to the
    // caller. Calling it again within a test is fine: the assignment destroys the previous display
    // before the new one is opened. Size and application depth are plain fields and have to be
    // filled in before Open runs.
    int Open(DesktopSettings desktop, bool windowed = true, int width = 16, int height = 8, int bpp = 16) {
        // The windowed primary of a display without a window is the desktop.
        desktop.width = width;
        desktop.height = height;
        platform::SetDesktopSettings(desktop);
        display = std::make_unique<DDInterface>(nullptr);
        display->mWidth = width;
        display->mHeight = height;
        display->mAppBitsPerPixel = bpp;
        return display->Open(0, windowed);
    }
    // Returns the last frame row by row, so pixel (x, y) is at y * width + x. A missing frame is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value;
    // callers that index the result rely on a frame being there.
    std::vector<uint32_t> Frame() {
        platform::PresentedFrame f;
        EXPECT_TRUE(platform::LastPresentedFrame(f));
        return f.argb;
    }

    std::unique_ptr<DDInterface> display;
};

TEST_F(DisplayInterfaceTest, OpenResultsAndTheirTexts) {
    struct Case {
        const char* name;
        DesktopSettings desktop;
        bool windowed;
        bool want3D;
        int result;
        const char* error;
    };
    // Three separate copies of a good 32-bit desktop, with one fault set in each, so a result can
    // be put down to that fault alone.
    DesktopSettings noDD = DesktopOfDepth(32), noExclusive = DesktopOfDepth(32), noMode = DesktopOfDepth(32);
    noDD.createFails = true;
    noExclusive.exclusiveRefused = true;
    noMode.modeRefused = true;
    const Case cases[] = {
        {"opened", DesktopOfDepth(32), true, false, DDInterface::RESULT_OK, ""},
        {"24-bit desktop", DesktopOfDepth(24), true, false, DDInterface::RESULT_INVALID_COLORDEPTH, ""},
        {"no display object", noDD, true, false, DDInterface::RESULT_DD_CREATE_FAIL,
         "DirectDrawCreateEx: DDERR_NODIRECTDRAWHW"},
        {"exclusive refused", noExclusive, false, false, DDInterface::RESULT_EXCLUSIVE_FAIL,
         "SetCooperativeLevel FullScreen: DDERR_EXCLUSIVEMODEALREADYSET"},
        {"mode refused", noMode, false, false, DDInterface::RESULT_DISPCHANGE_FAIL,
         "SetDisplayMode FullScreen: DDERR_UNSUPPORTEDMODE"},
        {"3-D", DesktopOfDepth(16), true, true, DDInterface::RESULT_OK, ""},
        {"full screen", DesktopOfDepth(16), false, false, DDInterface::RESULT_OK, ""},
    };
    // The display is built by hand here instead of through Open, because mIs3D has to be set
    // between construction and opening. The assignment also discards the display of the previous
    // case.
    for (const Case& c : cases) {
        platform::SetDesktopSettings(c.desktop);
        display = std::make_unique<DDInterface>(nullptr);
        display->mWidth = 16;
        display->mHeight = 8;
        display->mIs3D = c.want3D;
        EXPECT_EQ(display->Open(0, c.windowed), c.result) << c.name;
        EXPECT_EQ(display->mInitialized, c.result == DDInterface::RESULT_OK) << c.name;
        // An empty text means that the message is not checked, not that it must be empty.
        if (*c.error) {
            EXPECT_EQ(display->mLastError, c.error) << c.name;
        }
        // Presenting must be callable on a display that failed to open, and then returns false.
        EXPECT_EQ(display->PresentFrame(), c.result == DDInterface::RESULT_OK) << c.name;
    }
    // The position in this list is the numeric result code: 0 to 6 have names, while 7 and 8 lie
    // past the last code and, like -1 below, give RESULT_UNKNOWN. Inserting a code in the middle
    // shifts the names after it.
    const char* names[] = {"RESULT_OK",
                           "RESULT_FAIL",
                           "RESULT_DD_CREATE_FAIL",
                           "RESULT_SURFACE_FAIL",
                           "RESULT_EXCLUSIVE_FAIL",
                           "RESULT_DISPCHANGE_FAIL",
                           "RESULT_INVALID_COLORDEPTH",
                           "RESULT_UNKNOWN",
                           "RESULT_UNKNOWN"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(DDInterface::ResultName(i), names[i]);
    EXPECT_EQ(DDInterface::ResultName(-1), "RESULT_UNKNOWN");
}

// A rate outside 60 to 100 is moved to the nearer end and marked unreliable, and an unknown rate
// counts as 60 whatever value came with it. The milliseconds are 1000 / rate cut to a whole
// number: 1000 / 60 gives 16 and 1000 / 75 gives 13.
TEST_F(DisplayInterfaceTest, RefreshRateIsClampedToSixtyToHundred) {
    struct Case {
        int hz;
        bool known;
        int rate, millis;
        bool unreliable;
    } cases[] = {{50, true, 60, 16, true},   {0, true, 60, 16, true},   {75, false, 60, 16, true},
                 {120, true, 100, 10, true}, {75, true, 75, 13, false}, {100, true, 100, 10, false}};
    for (const Case& c : cases) {
        DesktopSettings d = DesktopOfDepth(32);
        d.refreshRate = c.hz;
        d.refreshKnown = c.known;
        ASSERT_EQ(Open(d), DDInterface::RESULT_OK);
        EXPECT_EQ(display->mRefreshRate, c.rate) << c.hz;
        EXPECT_EQ(display->mMillisPerRefresh, c.millis) << c.hz;
        EXPECT_EQ(display->mRefreshRateUnreliable, c.unreliable) << c.hz;
    }
}

TEST_F(DisplayInterfaceTest, PixelFormatTablesFromTheMasks) {
    ASSERT_EQ(Open(DesktopOfDepth(16)), DDInterface::RESULT_OK);
    EXPECT_EQ(display->mBitsPerPixel, 16);
    EXPECT_EQ((std::vector<int>{display->mRedShift, display->mGreenShift, display->mBlueShift}),
              (std::vector<int>{11, 5, 0}));
    EXPECT_EQ((std::vector<int>{display->mRedBits, display->mGreenBits, display->mBlueBits}),
              (std::vector<int>{5, 6, 5}));
    // The clamp table is indexed by the sum of two channel values. Two 5-bit values add up to at
    // most 31 + 31 = 62, hence 63 entries, with those above 31 held at 31. Six green bits give 2 *
    // 63 + 1 = 127 entries.
    ASSERT_EQ(display->mRedClamp.size(), 63u);
    for (int i = 0; i < 63; ++i) EXPECT_EQ(display->mRedClamp[size_t(i)], i < 31 ? i : 31);
    EXPECT_EQ(display->mGreenClamp.size(), 127u);
    EXPECT_EQ(display->mRedScale[255], 0xF800);
    // The scale table maps 0..255 to channel bits already in place. For 128, 0xF800 * 128 / 255 is
    // 0x7C7C, and the mask cuts it to 0x7800, so no bits spill into green.
    EXPECT_EQ(display->mRedScale[128], int((0xF800u * 128 / 255) & 0xF800));

    // The second argument selects the layout with five green bits, which moves red down from bit
    // 11 to bit 10.
    ASSERT_EQ(Open(DesktopOfDepth(16, true)), DDInterface::RESULT_OK);
    EXPECT_EQ((std::vector<int>{display->mRedShift, display->mGreenShift, display->mBlueShift}),
              (std::vector<int>{10, 5, 0}));
    EXPECT_EQ(display->mGreenBits, 5);

    ASSERT_EQ(Open(DesktopOfDepth(32)), DDInterface::RESULT_OK);
    EXPECT_EQ(display->mBitsPerPixel, 32);
    EXPECT_EQ(display->mRedShift, 16);
    EXPECT_EQ(display->mRedClamp.size(), 511u);
    // With eight bits per channel the scaling is exact: 0xFF00 * v / 255 equals v * 256, a plain
    // shift.
    for (int v = 0; v < 256; ++v) EXPECT_EQ(display->mGreenScale[size_t(v)], v << 8);
}

TEST_F(DisplayInterfaceTest, PresentingShowsTheScreenImage) {
    for (bool windowed : {true, false}) {
        ASSERT_EQ(Open(DesktopOfDepth(16), windowed, 16, 8, 16), DDInterface::RESULT_OK);
        Image* screen = display->ScreenImage();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->mWidth, 16);
        screen->FillRect(Rect(0, 0, 16, 8), Color(0, 0, 255), 0);
        screen->FillRect(Rect(2, 1, 3, 2), Color(255, 255, 255), 0);
        // Forgetting earlier frames makes sure that the one read below comes from this
        // PresentFrame.
        platform::ForgetPresentedFrames();
        ASSERT_TRUE(display->PresentFrame());
        const std::vector<uint32_t> frame = Frame();
        ASSERT_EQ(frame.size(), 128u);
        // A 16-bit pixel widens by shifting, without filling the low bits: five bits at full give
        // 31 << 3 = 0xF8, and six green bits give 63 << 2 = 0xFC. The white rectangle covers
        // columns 2 to 4 and rows 1 to 2, so the checks hit its first pixel, its last one and the
        // one just below.
        EXPECT_EQ(frame[0], 0xFF0000F8u);
        EXPECT_EQ(frame[1 * 16 + 2], 0xFFF8FCF8u);
        EXPECT_EQ(frame[2 * 16 + 4], 0xFFF8FCF8u);
        EXPECT_EQ(frame[3 * 16 + 4], 0xFF0000F8u);
    }
}

TEST_F(DisplayInterfaceTest, SoftwareCursorIsShownAndCleanedOutOfTheDrawing) {
    ASSERT_EQ(Open(DesktopOfDepth(32), true, 100, 80, 32), DDInterface::RESULT_OK);
    display->ScreenImage()->FillRect(Rect(0, 0, 100, 80), Color(0, 0, 0), 0);
    MemoryImage cursor(nullptr);
    std::vector<uint32_t> red(4 * 4, 0xFFFF0000);
    cursor.SetPixels(red.data(), 4, 4, true);
    ASSERT_TRUE(display->ChangeCursorImage(&cursor));
    // Setting the image that is already in use reports no change.
    EXPECT_FALSE(display->ChangeCursorImage(&cursor));
    display->mRequestedCursorX = 98;  // near the right edge: only part of the area is visible
    display->mRequestedCursorY = 40;
    ASSERT_TRUE(display->PresentFrame());
    std::vector<uint32_t> frame = Frame();
    // Centred in its 64 x 64 area: the image's corner is at (98 - 32 + 30, 40 - 32 + 30).
    EXPECT_EQ(frame[38 * 100 + 96] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame[41 * 100 + 99] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame[38 * 100 + 95] & 0xFFFFFF, 0u);
    // The drawing itself no longer holds the cursor.
    auto* screen = static_cast<DDImage*>(display->ScreenImage());
    EXPECT_EQ(screen->GetPixels()[38 * 100 + 96], 0xFF000000u);

    // The cursor thread moves it on the screen between frames; the old place is cleaned.
    display->MoveCursor(20, 20);
    frame = Frame();
    EXPECT_EQ(frame[18 * 100 + 18] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame[38 * 100 + 96] & 0xFFFFFF, 0u);
}

platform::MessageResult PlainWindow(platform::WindowHandle w, uint32_t m, uint32_t wp, int32_t lp) {
    return platform::DefWindowProcedure(w, m, wp, lp);
}

// A window narrower than the picture: the part of the cursor's area inside the window is still
// saved, so a cursor drawn near the window's edge is cleaned away when it moves on.
TEST_F(DisplayInterfaceTest, ACursorAreaCrossingTheWindowsEdgeIsSavedAndCleanedAway) {
    // This case needs a real window of its own size, so it starts the headless window system
    // instead of using the fixture's Open, which has no window.
    ASSERT_TRUE(platform::StartWindowSystem(platform::WindowBackendKind::Headless));
    platform::RegisterWindowClass({"NarrowDisplay", 0, &PlainWindow, ""});
    const platform::WindowHandle window = platform::CreateAppWindow(
        "NarrowDisplay", "narrow", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 0, 60, 80);
    ASSERT_NE(window, 0u);
    platform::SetDesktopSettings(DesktopOfDepth(32));
    display = std::make_unique<DDInterface>(nullptr);
    display->mWidth = 100;
    display->mHeight = 80;
    display->mAppBitsPerPixel = 32;
    ASSERT_EQ(display->Open(window, true), DDInterface::RESULT_OK);
    display->ScreenImage()->FillRect(Rect(0, 0, 100, 80), Color(0, 0, 0), 0);
    // Presenting before the cursor exists puts the black picture in the window, which gives the
    // cursor a known background to be saved and put back.
    ASSERT_TRUE(display->PresentFrame());
    MemoryImage cursor(nullptr);
    std::vector<uint32_t> red(4 * 4, 0xFFFF0000);
    cursor.SetPixels(red.data(), 4, 4, true);
    display->ChangeCursorImage(&cursor);

    display->MoveCursor(50, 40);  // its area spans x 18..81, past the window's 60 columns
    std::vector<uint32_t> frame = Frame();
    // The captured frame has the window's size, not the picture's, so the row stride below is 60
    // and not 100.
    ASSERT_EQ(frame.size(), 60u * 80u);
    EXPECT_EQ(frame[38 * 60 + 48] & 0xFFFFFF, 0xFF0000u);
    display->MoveCursor(20, 20);
    frame = Frame();
    EXPECT_EQ(frame[18 * 60 + 18] & 0xFFFFFF, 0xFF0000u);
    // Both ends of the old 4 x 4 place, (48, 38) and (51, 41), must be black again.
    EXPECT_EQ(frame[38 * 60 + 48] & 0xFFFFFF, 0u);
    EXPECT_EQ(frame[41 * 60 + 51] & 0xFFFFFF, 0u);
    // The display was opened on this window, so it is destroyed before the window system stops.
    // The fixture's TearDown then finds an empty pointer, which reset accepts.
    display.reset();
    platform::StopWindowSystem();
}

TEST_F(DisplayInterfaceTest, CursorLargerThanItsAreaIsCutAtTheAreaEdge) {
    ASSERT_EQ(Open(DesktopOfDepth(32), true, 200, 200, 32), DDInterface::RESULT_OK);
    display->ScreenImage()->FillRect(Rect(0, 0, 200, 200), Color(0, 0, 0), 0);
    MemoryImage cursor(nullptr);
    std::vector<uint32_t> green(80 * 80, 0xFF00FF00);
    cursor.SetPixels(green.data(), 80, 80, true);
    display->ChangeCursorImage(&cursor);
    display->MoveCursor(100, 100);
    const std::vector<uint32_t> frame = Frame();
    // Offset (64 - 80) / 2 = -8: the image covers the whole area and nothing outside it.
    EXPECT_EQ(frame[68 * 200 + 68] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(frame[131 * 200 + 131] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(frame[67 * 200 + 100] & 0xFFFFFF, 0u);
    EXPECT_EQ(frame[132 * 200 + 100] & 0xFFFFFF, 0u);
}

// The drawing code writes 16- and 32-bit words only: a surface of any other depth is refused.
TEST_F(DisplayInterfaceTest, SurfacesOfOtherDepthsAreRefused) {
    ASSERT_EQ(Open(DesktopOfDepth(32), true, 16, 8, 32), DDInterface::RESULT_OK);
    for (int bits : {16, 24, 32}) {
        platform::DDSURFACEDESC2 desc;
        // In DirectDraw the flags say which fields of the description are filled in; a field
        // without its flag is ignored.
        desc.dwFlags =
            platform::DDSD_CAPS | platform::DDSD_WIDTH | platform::DDSD_HEIGHT | platform::DDSD_PIXELFORMAT;
        desc.dwWidth = 4;
        desc.dwHeight = 4;
        desc.ddsCaps.dwCaps = platform::DDSCAPS_OFFSCREENPLAIN | platform::DDSCAPS_SYSTEMMEMORY;
        desc.ddpfPixelFormat.dwFlags = platform::DDPF_RGB;
        desc.ddpfPixelFormat.dwRGBBitCount = uint32_t(bits);
        // The 24-bit case uses the same masks as the 32-bit one, so the bit count alone decides
        // its refusal. The 16-bit surface is accepted although the desktop is 32-bit.
        desc.ddpfPixelFormat.dwRBitMask = bits == 16 ? 0xF800 : 0xFF0000;
        desc.ddpfPixelFormat.dwGBitMask = bits == 16 ? 0x07E0 : 0xFF00;
        desc.ddpfPixelFormat.dwBBitMask = bits == 16 ? 0x001F : 0xFF;
        platform::DirectDrawSurface* surface = nullptr;
        const platform::HRESULT hr = display->CreateSurface(&desc, &surface);
        if (bits == 24) {
            EXPECT_EQ(hr, platform::DDERR_INVALIDPIXELFORMAT);
            EXPECT_EQ(surface, nullptr);
        } else {
            EXPECT_EQ(hr, platform::DD_OK) << bits;
            ASSERT_NE(surface, nullptr) << bits;
            // A surface that was created belongs to the caller, who has to release it; on refusal
            // the pointer stays null and there is nothing to release.
            surface->Release();
        }
    }
}

TEST_F(DisplayInterfaceTest, FullScreenFramesCarryTheCursor) {
    ASSERT_EQ(Open(DesktopOfDepth(32), false, 100, 80, 32), DDInterface::RESULT_OK);
    display->ScreenImage()->FillRect(Rect(0, 0, 100, 80), Color(0, 0, 0), 0);
    MemoryImage cursor(nullptr);
    std::vector<uint32_t> red(4 * 4, 0xFFFF0000);
    cursor.SetPixels(red.data(), 4, 4, true);
    display->ChangeCursorImage(&cursor);
    // In full screen the requested position is enough: PresentFrame draws the cursor there, with
    // its corner at (50 - 2, 40 - 2) = (48, 38), without any MoveCursor.
    display->mRequestedCursorX = 50;
    display->mRequestedCursorY = 40;
    ASSERT_TRUE(display->PresentFrame());
    const std::vector<uint32_t> frame = Frame();
    EXPECT_EQ(frame[38 * 100 + 48] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame[41 * 100 + 51] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame[37 * 100 + 48] & 0xFFFFFF, 0u);
    // The drawing itself stays clean.
    auto* screen = static_cast<DDImage*>(display->ScreenImage());
    EXPECT_EQ(screen->GetPixels()[38 * 100 + 48], 0xFF000000u);
}

// CheckResult returns true when the call failed, which is easy to read the wrong way round. On
// failure it stores the caller's name for the call and the name of the code in mLastError; on
// success a new display's text stays empty.
TEST_F(DisplayInterfaceTest, CheckResultNamesTheCall) {
    display = std::make_unique<DDInterface>(nullptr);
    EXPECT_FALSE(display->CheckResult(platform::DD_OK, "Blt"));
    EXPECT_EQ(display->mLastError, "");
    EXPECT_TRUE(display->CheckResult(platform::DDERR_SURFACELOST, "Blt"));
    EXPECT_EQ(display->mLastError, "Blt: DDERR_SURFACELOST");
}

}  // namespace

// A square moving over a plain background and a cursor moving beside it, drawn frame by frame;
// each frame presents only where the square was and is. What is shown must be what presenting the
// whole picture shows, frame after frame, and the upload only the square's rectangles and the
// cursor's.
class PartialPresentTest : public DisplayInterfaceTest {
protected:
    static constexpr int kWidth = 120, kHeight = 90, kSquare = 10, kFrames = 8;
    // One entry per animated frame, with entry 0 for frame 1. The uploaded count covers the
    // present alone, while the captured frame also shows a cursor move made after it.
    struct Run {
        std::vector<std::vector<uint32_t>> frames;
        std::vector<uint64_t> uploaded;
    };
    // The square moves by (13, 9), more than its size in x, so successive places never overlap. At
    // frame 8 it covers columns 109 to 118 and rows 76 to 85, still inside the 120 x 90 picture.
    static Rect SquareAt(int frame) { return Rect(5 + 13 * frame, 4 + 9 * frame, kSquare, kSquare); }
    // Plays the animation from a newly opened display. The two modes differ in one call,
    // PresentArea or PresentFrame, so a difference in the frames can only come from there.
    Run Play(bool windowed, int bpp, bool partial) {
        Run run;
        EXPECT_EQ(Open(DesktopOfDepth(bpp), windowed, kWidth, kHeight, bpp), DDInterface::RESULT_OK);
        if (!display) return run;
        Image* screen = display->ScreenImage();
        MemoryImage cursor(nullptr);
        std::vector<uint32_t> red(4 * 4, 0xFFFF0000);
        cursor.SetPixels(red.data(), 4, 4, true);
        display->ChangeCursorImage(&cursor);
        screen->FillRect(Rect(0, 0, kWidth, kHeight), Color(0, 0, 200), 0);
        // The first present is a whole one in both modes; later partial presents build on a
        // complete picture.
        EXPECT_TRUE(display->PresentFrame());
        for (int frame = 1; frame <= kFrames; ++frame) {
            const Rect before = SquareAt(frame - 1), now = SquareAt(frame);
            screen->FillRect(before, Color(0, 0, 200), 0);
            screen->FillRect(now, Color(40 * frame % 256, 255, 0), 0);
            // The cursor moves by present and, every other frame, by the cursor thread's path.
            display->mRequestedCursorX = 100 - 11 * frame;
            display->mRequestedCursorY = 10 + 7 * frame;
            const uint64_t uploadedBefore = platform::UploadedPixelCount();
            // The union must hold the erased place as well as the new one, or the old square would
            // stay on the screen. For frame 1 it covers columns 5 to 27 and rows 4 to 22.
            const Rect changed = before.Union(now);
            EXPECT_TRUE(partial ? display->PresentArea(&changed) : display->PresentFrame());
            // The counter runs on for the whole process, so a difference is taken, and it is taken
            // before MoveCursor adds uploads of its own.
            run.uploaded.push_back(platform::UploadedPixelCount() - uploadedBefore);
            // This leaves the cursor somewhere the last present did not put it, so the next
            // partial present has to clean that place too.
            if (frame % 2 == 0) display->MoveCursor(30 + 5 * frame, 60 - 3 * frame);
            run.frames.push_back(Frame());
        }
        // The cursor image is a local variable, so the display is made to drop it and is destroyed
        // before the image goes out of scope.
        display->ChangeCursorImage(nullptr);
        display.reset();
        platform::ForgetPresentedFrames();
        return run;
    }
};

TEST_F(PartialPresentTest, ShowsWhatPresentingTheWholePictureShows) {
    for (bool windowed : {true, false})
        for (int bpp : {16, 32}) {
            SCOPED_TRACE(testing::Message() << (windowed ? "windowed " : "full screen ") << bpp);
            const Run whole = Play(windowed, bpp, false);
            const Run partial = Play(windowed, bpp, true);
            ASSERT_EQ(whole.frames.size(), size_t(kFrames));
            ASSERT_EQ(partial.frames.size(), size_t(kFrames));
            for (int f = 0; f < kFrames; ++f) {
                // A mismatch ends the test here, as later frames build on this one and would fail
                // as well.
                ASSERT_EQ(partial.frames[size_t(f)], whole.frames[size_t(f)]) << "frame " << f + 1;
                EXPECT_EQ(whole.uploaded[size_t(f)], uint64_t(kWidth * kHeight));
                // The squares' and both cursor places' bounds, far less than the picture.
                EXPECT_LT(partial.uploaded[size_t(f)], uint64_t(kWidth * kHeight)) << "frame " << f + 1;
            }
        }
}

TEST_F(PartialPresentTest, OneSmallChangeUploadsOnlyItsRectangle) {
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        ASSERT_EQ(Open(DesktopOfDepth(32), windowed, kWidth, kHeight, 32), DDInterface::RESULT_OK);
        display->ScreenImage()->FillRect(Rect(0, 0, kWidth, kHeight), Color(0, 0, 0), 0);
        ASSERT_TRUE(display->PresentFrame());
        display->ScreenImage()->FillRect(Rect(30, 20, 7, 5), Color(255, 255, 255), 0);
        const uint64_t before = platform::UploadedPixelCount();
        const Rect changed(30, 20, 7, 5);
        ASSERT_TRUE(display->PresentArea(&changed));
        // No cursor is set, so the upload is the rectangle and nothing more: 7 * 5 = 35 pixels.
        EXPECT_EQ(platform::UploadedPixelCount() - before, 35u);
        const std::vector<uint32_t> frame = Frame();
        // The expected white is read from the drawing, because a 32-bit fill need not store
        // exactly 255 per channel. What matters here is that the frame repeats the drawing.
        const uint32_t white = static_cast<DDImage*>(display->ScreenImage())->GetPixels()[20 * kWidth + 30];
        EXPECT_NE(white & 0xFFFFFF, 0u);
        EXPECT_EQ(frame[20 * kWidth + 30], white);
        EXPECT_EQ(frame[24 * kWidth + 36], white);
        EXPECT_EQ(frame[25 * kWidth + 36], 0xFF000000u);
        // A change partly off the picture uploads its visible part; none at all, the whole picture.
        const Rect offEdge(kWidth - 4, kHeight - 2, 10, 10), none;
        const uint64_t beforeEdge = platform::UploadedPixelCount();
        ASSERT_TRUE(display->PresentArea(&offEdge));
        // The rectangle starts at (116, 88), so four columns and two rows are inside the picture:
        // 8 pixels.
        EXPECT_EQ(platform::UploadedPixelCount() - beforeEdge, 8u);
        const uint64_t beforeNone = platform::UploadedPixelCount();
        ASSERT_TRUE(display->PresentArea(&none));
        // An empty rectangle stands for everything, not for nothing: 120 * 90 = 10800 pixels.
        EXPECT_EQ(platform::UploadedPixelCount() - beforeNone, uint64_t(kWidth * kHeight));
        display.reset();
    }
}
