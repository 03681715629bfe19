/*
 * Checks the DirectDraw layer against a simulated desktop: surface formats and locks, display
 * modes and flips, blits and their refusals, memory accounting and the frames handed on for
 * presentation. The fixture installs the desktop settings before it creates the display object,
 * and tests may replace the settings afterwards while keeping that object. Settings and presented
 * frames are reached through free functions and outlive the object, so teardown clears both. Pixel
 * checks compare raw surface words, while presented frames are compared as 0xFFRRGGBB.
 */
#include "platform/ddraw/ddraw.h"
#include "platform/system/dxresult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/ddraw/present.h"

using namespace platform;

namespace {

// Holds one display object and the surfaces a test obtained. A test that gets a surface without
// Make has to add it to the list itself, or it is not released.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { Use(DesktopOfDepth(32)); }
    void TearDown() override {
        // Surfaces go before the display object that created them, and the settings are reset only
        // after both are gone.
        for (auto* s : surfaces_) s->Release();
        if (dd_) dd_->Release();
        ResetDesktopSettings();
        ForgetPresentedFrames();
    }
    // Forces an 8 by 4 desktop whatever size was passed in. A second call only swaps the settings,
    // so surfaces made afterwards show whether the existing object follows them.
    void Use(DesktopSettings d) {
        d.width = 8;
        d.height = 4;
        SetDesktopSettings(d);
        if (dd_) return;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd_, IID_IDirectDraw7, nullptr), DD_OK);
    }
    // The fixture keeps the reference and releases it, so callers must not. A failed creation is
    // recorded as a failure but returns null.
    DirectDrawSurface* Make(int w, int h, uint32_t caps = DDSCAPS_SYSTEMMEMORY) {
        DDSURFACEDESC2 d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = uint32_t(w);
        d.dwHeight = uint32_t(h);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | caps;
        DirectDrawSurface* s = nullptr;
        EXPECT_EQ(dd_->CreateSurface(&d, &s, nullptr), DD_OK);
        if (s) surfaces_.push_back(s);
        return s;
    }
    // Writes a row of raw words into a 32-bit surface.
    static void Put(DirectDrawSurface* s, int y, std::vector<uint32_t> words) {
        // Finds the row by the locked pitch, not by the width. There is no bounds check: the words
        // have to fit in the row.
        DDSURFACEDESC2 d;
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        std::memcpy(static_cast<uint8_t*>(d.lpSurface) + size_t(y) * size_t(d.lPitch), words.data(),
                    words.size() * 4);
        s->Unlock(nullptr);
    }
    static std::vector<uint32_t> Row(DirectDrawSurface* s, int y) {
        std::vector<uint32_t> out;
        for (int x = 0; x < s->Width(); ++x) out.push_back(s->PixelAt(x, y));
        return out;
    }

    DirectDraw* dd_ = nullptr;
    std::vector<DirectDrawSurface*> surfaces_;
};

TEST_F(DisplayTest, SurfacesTakeTheDesktopFormat) {
    struct Case {
        DesktopSettings desktop;
        uint32_t bits, r, g, b;
        // Rows are padded to a multiple of four bytes: three 16-bit pixels take 6 bytes and get 8,
        // three 24-bit ones take 9 and get 12.
        int pitch;  // for a width of 3
    } cases[] = {
        {DesktopOfDepth(16), 16, 0xF800, 0x07E0, 0x001F, 8},
        {DesktopOfDepth(16, true), 16, 0x7C00, 0x03E0, 0x001F, 8},
        {DesktopOfDepth(24), 24, 0xFF0000, 0xFF00, 0xFF, 12},
        {DesktopOfDepth(32), 32, 0xFF0000, 0xFF00, 0xFF, 12},
    };
    for (const Case& c : cases) {
        Use(c.desktop);
        DirectDrawSurface* s = Make(3, 2);
        ASSERT_NE(s, nullptr);
        DDSURFACEDESC2 d;
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_NE(d.lpSurface, nullptr);
        EXPECT_EQ(d.lPitch, c.pitch);
        EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, c.bits);
        EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, c.r);
        EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, c.g);
        EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, c.b);
        EXPECT_EQ(d.dwWidth, 3u);
        EXPECT_EQ(d.dwHeight, 2u);
        // The refused second lock must not count as one: a single Unlock frees the surface, and
        // the next finds nothing locked.
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
        EXPECT_EQ(s->Unlock(nullptr), DD_OK);
        EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    }
}

TEST_F(DisplayTest, DisplayModesAreSixteenOrThirtyTwoBitsUnderTheExclusiveLevel) {
    // The order matters: a mode change is refused until the exclusive level is held, and that
    // level is refused without the full-screen flag.
    EXPECT_EQ(dd_->SetDisplayMode(800, 600, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(dd_->SetCooperativeLevel(0, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd_->SetCooperativeLevel(0, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(dd_->SetDisplayMode(800, 600, 24, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(dd_->SetDisplayMode(800, 600, 8, 0, 0), DDERR_INVALIDMODE);
    ASSERT_EQ(dd_->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
    DDSURFACEDESC2 mode;
    dd_->GetDisplayMode(&mode);
    EXPECT_EQ(mode.dwWidth, 800u);
    EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(mode.ddpfPixelFormat.dwRBitMask, 0xF800u);

    // A full-screen primary with one back buffer, flipped.
    DDSURFACEDESC2 d;
    // No size is given; the primary takes that of the mode just set, 800 wide.
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    DirectDrawSurface* primary = nullptr;
    ASSERT_EQ(dd_->CreateSurface(&d, &primary, nullptr), DD_OK);
    surfaces_.push_back(primary);
    EXPECT_EQ(primary->Width(), 800);
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    DirectDrawSurface* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    // The back buffer obtained here is a reference of its own, released with the rest.
    surfaces_.push_back(back);
    DDBLTFX fx;
    fx.dwFillColor = 0x07E0;
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    // The fill stays on the back buffer until the flip, which exchanges the contents: green moves
    // to the primary and its former zeros to the back.
    EXPECT_EQ(primary->PixelAt(5, 5), 0u);
    const uint64_t before = PresentedFrameCount();
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(primary->PixelAt(5, 5), 0x07E0u);
    EXPECT_EQ(back->PixelAt(5, 5), 0u);
    EXPECT_EQ(PresentedFrameCount(), before + 1);
    PresentedFrame frame;
    ASSERT_TRUE(LastPresentedFrame(frame));
    EXPECT_EQ(frame.width, 800);
    // Pixel (5, 5) sits at row times width plus column. Full 6-bit green becomes 63 << 2 = 0xFC:
    // presentation shifts the channels up and leaves the low bits zero.
    EXPECT_EQ(frame.argb[5 * 800 + 5], 0xFF00FC00u);
    EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
}

TEST_F(DisplayTest, BltCopiesStretchesAndKeys) {
    DirectDrawSurface* src = Make(2, 1);
    DirectDrawSurface* dst = Make(4, 1);
    Put(src, 0, {0x111111, 0x222222});
    Put(dst, 0, {9, 9, 9, 9});
    // Nearest stretch: two columns onto four.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Row(dst, 0), (std::vector<uint32_t>{0x111111, 0x111111, 0x222222, 0x222222}));
    // Source colour key: the keyed word is not written.
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY);
    DDCOLORKEY key{0x111111, 0x111111};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    Put(dst, 0, {9, 9, 9, 9});
    RECT to{1, 0, 3, 1};
    ASSERT_EQ(dst->Blt(&to, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
    // The target is two columns wide, so nothing is stretched. Column 1 would get the keyed word
    // and keeps its 9, column 2 gets the other word, and columns 0 and 3 lie outside the
    // rectangle.
    EXPECT_EQ(Row(dst, 0), (std::vector<uint32_t>{9, 9, 0x222222, 9}));
    // Overlapping copy within one surface.
    Put(dst, 0, {1, 2, 3, 4});
    RECT from{0, 0, 3, 1}, shifted{1, 0, 4, 1};
    // Moves three words one column right over themselves. Copying in place from left to right
    // would overwrite words still to be read and leave 1, 1, 1, 1.
    ASSERT_EQ(dst->Blt(&shifted, dst, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Row(dst, 0), (std::vector<uint32_t>{1, 1, 2, 3}));
}

TEST_F(DisplayTest, BltRefusesRectanglesOutsideOrInverted) {
    DirectDrawSurface* src = Make(4, 4);
    DirectDrawSurface* dst = Make(4, 4);
    // In turn: a negative left, a right past the width of 4, left beyond right, no height, and a
    // bottom past the height. Each is tried as target and as source, with a valid rectangle on the
    // other side.
    const RECT bad[] = {{-1, 0, 2, 2}, {0, 0, 5, 2}, {2, 0, 1, 2}, {0, 3, 2, 3}, {0, 0, 2, 5}};
    for (const RECT& r : bad) {
        RECT ok{0, 0, 2, 2}, probe = r;
        EXPECT_EQ(dst->Blt(&probe, src, &ok, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT)
            << r.left << r.top << r.right;
        probe = r;
        EXPECT_EQ(dst->Blt(&ok, src, &probe, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT)
            << r.left << r.top << r.right;
    }
    // A locked surface takes part in no copy.
    DDSURFACEDESC2 d;
    src->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    src->Unlock(nullptr);
    // Once lost, the surface refuses copies and locks alike, though it is no longer locked.
    src->MarkLost();
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(src->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
}

TEST_F(DisplayTest, WindowedPrimaryIsPresentedAndCaptured) {
    // The depth is switched before the primary is created, so both surfaces here are 16-bit.
    Use(DesktopOfDepth(16));
    ASSERT_EQ(dd_->SetCooperativeLevel(0, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    DirectDrawSurface* primary = nullptr;
    ASSERT_EQ(dd_->CreateSurface(&d, &primary, nullptr), DD_OK);
    surfaces_.push_back(primary);
    EXPECT_EQ(primary->Width(), 8);
    EXPECT_EQ(primary->Height(), 4);
    DirectDrawSurface* draw = Make(8, 4);
    DDBLTFX fx;
    fx.dwFillColor = 0xFFFF;
    draw->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // One red pixel in a white picture shows that the frame starts at the top left and that red is
    // not swapped with blue.
    fx.dwFillColor = 0xF800;
    RECT corner{0, 0, 1, 1};
    draw->Blt(&corner, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // Forgetting earlier frames means the one found below can only come from the copy to the
    // primary.
    ForgetPresentedFrames();
    ASSERT_EQ(primary->Blt(nullptr, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    PresentedFrame frame;
    ASSERT_TRUE(LastPresentedFrame(frame));
    ASSERT_EQ(frame.argb.size(), 32u);
    EXPECT_EQ(frame.argb[0], 0xFFF80000u);
    // White in R5G6B5 gives 31 << 3 = 0xF8 for red and blue and 63 << 2 = 0xFC for green.
    EXPECT_EQ(frame.argb[1], 0xFFF8FCF8u);
}

TEST_F(DisplayTest, OtherThreadsOnlyMarkThePrimaryDirty) {
    ASSERT_EQ(dd_->SetCooperativeLevel(0, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    DirectDrawSurface* primary = nullptr;
    ASSERT_EQ(dd_->CreateSurface(&d, &primary, nullptr), DD_OK);
    surfaces_.push_back(primary);
    DDBLTFX fx;
    fx.dwFillColor = 0x123456;
    const uint64_t before = PresentedFrameCount();
    std::thread cursor([&] { primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx); });
    // Joining first makes sure the fill is finished, so an unchanged count means it was not
    // presented rather than not yet drawn.
    cursor.join();
    EXPECT_EQ(PresentedFrameCount(), before);
    PresentPending();
    EXPECT_EQ(PresentedFrameCount(), before + 1);
    PresentedFrame frame;
    ASSERT_TRUE(LastPresentedFrame(frame));
    EXPECT_EQ(frame.argb[0], 0xFF123456u);
    // The pending change was used up by the first call, so a second presents nothing.
    PresentPending();
    EXPECT_EQ(PresentedFrameCount(), before + 1);
}

TEST_F(DisplayTest, VideoMemoryPalettesIdentifierRefreshAndDeviceContexts) {
    DesktopSettings small = DesktopOfDepth(32);
    small.videoMemory = 64 * 1024;
    small.refreshRate = 75;
    Use(small);
    uint32_t total = 0, free = 0;
    dd_->GetAvailableVidMem(nullptr, &total, &free);
    EXPECT_EQ(total, 64u * 1024u);
    EXPECT_EQ(free, total);
    Make(64, 64, DDSCAPS_VIDEOMEMORY);
    dd_->GetAvailableVidMem(nullptr, &total, &free);
    EXPECT_EQ(free, total - 64u * 64u * 4u);
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // This needs 128 * 128 * 4 = 65536 bytes, which is the whole memory. The 64 by 64 surface
    // already holds 16384, leaving 49152, so creation fails.
    d.dwWidth = d.dwHeight = 128;
    d.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
    DirectDrawSurface* none = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &none, nullptr), DDERR_OUTOFVIDEOMEMORY);

    uint32_t hz = 0;
    EXPECT_EQ(dd_->GetMonitorFrequency(&hz), DD_OK);
    EXPECT_EQ(hz, 75u);
    DDDEVICEIDENTIFIER2 id;
    EXPECT_EQ(dd_->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_FALSE(id.szDescription.empty());

    PALETTEENTRY entries[256];
    entries[7].peRed = 200;
    DirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
    PALETTEENTRY read[2];
    EXPECT_EQ(palette->GetEntries(0, 6, 2, read), DD_OK);
    // Reading starts at entry 6, so entry 7 lands in the second place.
    EXPECT_EQ(read[1].peRed, 200);
    // Two entries from 255 would run past the last of the 256.
    EXPECT_EQ(palette->SetEntries(0, 255, 2, read), DDERR_INVALIDPARAMS);
    // The fixture tracks only surfaces, so the palette is released here.
    palette->Release();

    DirectDrawSurface* s = Make(4, 4);
    SurfaceDC* dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(dc->pitch, 16);
    // With 16 bytes, or four words, to a row, word 5 is row 1, column 1, the pixel read back
    // below.
    static_cast<uint32_t*>(dc->bits)[5] = 0xABCDEF;
    // An open device context occupies the surface just as a lock does.
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(s->PixelAt(1, 1), 0xABCDEFu);
}

TEST_F(DisplayTest, CreationFailuresOfTheDesktop) {
    DesktopSettings refusing = DesktopOfDepth(32);
    refusing.createFails = true;
    // The display object from SetUp already exists, so the refusal hits only the new one, whose
    // pointer stays null.
    SetDesktopSettings(refusing);
    DirectDraw* other = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &other, nullptr), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(other, nullptr);
    DDSURFACEDESC2 d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = 2;
    d.ddpfPixelFormat.dwRGBBitCount = 8;
    DirectDrawSurface* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPIXELFORMAT);
    // With the other flags gone, this is a plain request for the primary. It fails because the
    // test never sets a cooperative level.
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    EXPECT_EQ(dd_->CreateSurface(&d, &s, nullptr), DDERR_NOCOOPERATIVELEVELSET);
}

}  // namespace
