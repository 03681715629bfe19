/*
 * Tests the font that draws with the platform's own text output: its metrics, and where its text
 * ends up on an image. Metrics need no display, while the surface tests open a test display at a
 * chosen depth, make images on it and read the raw surface words back. A correct picture is one
 * equal to the same text drawn straight into a buffer of that format. The remaining tests cover
 * clipping, a lock held during drawing, and images that have no display surface, which must stay
 * unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/fonts/SysFont.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "../graphics/test_display.h"
#include "platform/system/dxresult.h"
#include "platform/system/file.h"
#include "zelvo/log.h"

namespace Plinth {
namespace {

TEST(SysFontTest, PointSizeBecomesCharacterHeightAt96Dpi) {
    SysFont ten(nullptr, "SansSerif", 10);
    ASSERT_TRUE(ten.GetSystemFont());
    EXPECT_EQ(ten.GetSystemFont()->GetLogFont().height, -13);  // 13.33 rounds to 13
    // A point is 1/72 inch, so 8 points at 96 dpi are 10.67 pixels, rounded to 11. The negative
    // sign marks a character height, as opposed to a cell height.
    EXPECT_EQ(SysFont(nullptr, "Tahoma", 8).GetSystemFont()->GetLogFont().height, -11);
    // The cell height is ascent plus descent, 12 + 3, and the line spacing adds nothing to it.
    EXPECT_EQ(ten.GetHeight(), 15);
    EXPECT_EQ(ten.GetAscent(), 12);
    EXPECT_EQ(ten.GetDescent(), 3);
    EXPECT_EQ(ten.GetAscentPadding(), 0);
    EXPECT_EQ(ten.GetLineSpacing(), 15);

    SysFont bold(nullptr, "Tahoma", 10, platform::RUSSIAN_CHARSET, true, false, true);
    const platform::LogFont& log = bold.GetSystemFont()->GetLogFont();
    EXPECT_EQ(log.weight, platform::FW_BOLD);
    EXPECT_TRUE(log.underline);
    EXPECT_EQ(log.charSet, platform::RUSSIAN_CHARSET);
    // The clone has to carry over face and weight, or text would change its look and width when a
    // font is copied.
    std::unique_ptr<Font> clone(bold.Clone());
    auto* copy = static_cast<SysFont*>(clone.get());
    EXPECT_EQ(copy->GetSystemFont()->GetLogFont().faceName, "Tahoma");
    EXPECT_EQ(copy->GetSystemFont()->GetLogFont().weight, platform::FW_BOLD);
    EXPECT_EQ(copy->GetHeight(), bold.GetHeight());
    EXPECT_EQ(copy->TextWidth("Text"), bold.TextWidth("Text"));
}

TEST(SysFontTest, WidthsHaveNoKerning) {
    SysFont font(nullptr, "SansSerif", 10);
    // The preceding character makes no difference, so the width of a text is the plain sum of its
    // glyphs and agrees with what the platform font reports.
    EXPECT_EQ(font.GlyphWidthAfter('V', 'A'), font.GlyphWidth('V'));
    EXPECT_EQ(font.TextWidth("AV"), font.GlyphWidth('A') + font.GlyphWidth('V'));
    EXPECT_EQ(font.TextWidth("AV"), font.GetSystemFont()->TextWidth("AV"));
}

// Text goes onto display surfaces of every depth the display runs at.
class SurfaceTextTest : public ::testing::Test {
protected:
    // Images go first because they were created with a pointer to the display. The test display is
    // forgotten only after the fixture has let go of it.
    void TearDown() override {
        images.clear();
        display.reset();
        kandrel::test::ForgetTestDisplay();
    }
    // Can be called again within one test to change the depth. Images of the previous display are
    // dropped before it is replaced, so pointers from earlier Make calls end here.
    void Open(int bits, bool is555 = false) {
        images.clear();
        display = kandrel::test::OpenTestDisplay(platform::DesktopOfDepth(bits, is555), 64);
        ASSERT_NE(display, nullptr);
    }
    // The fixture owns the image, and the pointer stays valid until the next Open or TearDown.
    // Adding more images doesn't move it, since the list holds pointers. The default fill is
    // opaque black.
    DDImage* Make(int w, int h, uint32_t fill = 0xFF000000) {
        images.push_back(std::make_unique<DDImage>(display.get()));
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), fill);
        images.back()->SetPixels(pixels.data(), w, h, true);
        return images.back().get();
    }
    // Gives the words row by row in the surface's own format, so at 16 bits they aren't
    // 0xAARRGGBB. The image must already have a surface, because PeekSurface is used without a
    // check.
    static std::vector<uint32_t> Words(DDImage* image) {
        std::vector<uint32_t> out;
        for (int y = 0; y < image->mHeight; ++y)
            for (int x = 0; x < image->mWidth; ++x) out.push_back(image->PeekSurface()->PixelAt(x, y));
        return out;
    }

    // Declared before the images, so it is also destroyed after them.
    std::unique_ptr<DDInterface> display;
    std::vector<std::unique_ptr<DDImage>> images;
};

TEST_F(SurfaceTextTest, TextCellStartsOneBelowBaselineMinusAscentAtEveryDepth) {
    struct Case {
        int bits;
        bool is555;
        platform::PixelLayout layout;
    };
    for (const Case& c :
         {Case{32, false, platform::PixelLayout::XRGB8888}, Case{16, false, platform::PixelLayout::RGB565},
          Case{16, true, platform::PixelLayout::XRGB1555}}) {
        // Shows 320, 160 or 161 in a failure, which names the depth and the 555 layout.
        SCOPED_TRACE(c.bits * 10 + c.is555);
        Open(c.bits, c.is555);
        SysFont font(nullptr, "SansSerif", 10);
        DDImage* image = Make(40, 30);
        Graphics g(image);
        // A moved origin shows that it is added to the text position; the direct drawing below
        // adds the same 2 and 3 by hand.
        g.MoveOrigin(2, 3);
        g.SetFont(&font);
        g.SetColor(Color(255, 200, 100, 7));  // alpha is not used
        g.DrawText("Hg", 5, 14);

        // The same text drawn straight into a buffer of the surface's format, black beneath.
        std::vector<uint32_t> wide(40 * 30, 0);
        std::vector<uint16_t> narrow(40 * 30, 0);
        platform::PixelBuffer buffer{c.bits == 32 ? static_cast<void*>(wide.data()) : narrow.data(),
                                     40 * c.bits / 8, 40, 30, c.layout};
        // With an ascent of 12 the cell starts at y = 3 + 14 - 12 + 1 = 6 and at x = 7. The colour
        // is the 255, 200, 100 from above without its alpha.
        font.GetSystemFont()->DrawText(buffer, 2 + 5, 3 + 14 - font.GetAscent() + 1, "Hg", 0xFFC864,
                                       platform::ClipBox{0, 0, 40, 30});
        // The 16-bit words are widened so that both depths compare with the same kind of list.
        if (c.bits == 16) wide.assign(narrow.begin(), narrow.end());
        ASSERT_NE(image->PeekSurface(), nullptr);
        EXPECT_EQ(Words(image), wide);
        // Makes sure the direct drawing left marks, since two blank pictures would also be equal.
        EXPECT_NE(wide, std::vector<uint32_t>(40 * 30, 0));
        // The surface holds the picture now; the pixels come back from it.
        EXPECT_EQ(image->PeekPixels(), nullptr);
        EXPECT_EQ(image->GetPixels()[0], 0xFF000000u);
    }
}

TEST_F(SurfaceTextTest, ClipOfTheGraphicsHolds) {
    Open(32);
    SysFont font(nullptr, "SansSerif", 14);
    DDImage* image = Make(40, 30);
    Graphics g(image);
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));
    g.ClipTo(0, 0, 8, 30);
    g.DrawText("WWW", 0, 20);
    const std::vector<uint32_t> words = Words(image);
    bool inside = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            if (x >= 8) {
                EXPECT_EQ(words[y * 40 + x], 0u) << x << "," << y;
            } else {
                // Collects whether anything was drawn left of the clip edge. Without it, a text
                // that never appeared would pass the check for x >= 8.
                inside |= words[y * 40 + x] != 0;
            }
        }
    EXPECT_TRUE(inside);
}

TEST_F(SurfaceTextTest, AHeldLockIsLetGoForTheTextAndTakenAgain) {
    Open(16);
    SysFont font(nullptr, "SansSerif", 10);
    DDImage* image = Make(32, 20);
    // The text needs a device context, which a locked surface doesn't give. The lock therefore has
    // to be released around the drawing and restored, with the count back at 1 and a valid pixel
    // pointer.
    ASSERT_TRUE(image->LockPixels());
    Graphics g(image);
    g.SetFont(&font);
    g.SetColor(Color(255, 255, 255));
    g.DrawText("Hi", 1, 14);
    EXPECT_EQ(image->mLockCount, 1);
    ASSERT_NE(image->mSurfaceDesc.lpSurface, nullptr);
    // Locked again: no device context while the lock stands.
    platform::SurfaceDC* dc = nullptr;
    EXPECT_TRUE(platform::FAILED(image->PeekSurface()->GetDC(&dc)));
    // The test gives back its own lock before it reads the surface.
    ASSERT_TRUE(image->UnlockPixels());
    EXPECT_NE(Words(image), std::vector<uint32_t>(32 * 20, 0));
}

TEST_F(SurfaceTextTest, ImagesWithoutADisplaySurfaceTakeNoText) {
    Open(32);
    SysFont font(nullptr, "SansSerif", 10);
    auto draw = [&](Image* image) {
        Graphics g(image);
        g.SetFont(&font);
        g.SetColor(Color(255, 255, 255));
        g.DrawText("Hi", 1, 14);
    };
    // A memory image is not drawn on by the system font.
    MemoryImage memory(nullptr);
    memory.Allocate(32, 20);
    memory.ClearPixels();
    draw(&memory);
    EXPECT_EQ(std::vector<uint32_t>(memory.GetPixels(), memory.GetPixels() + 32 * 20),
              std::vector<uint32_t>(32 * 20, 0));
    // Translucent pixels never go onto a surface.
    DDImage* glass = Make(32, 20, 0x80000000);
    draw(glass);
    // No surface may even be created for these pixels, and they keep their value of 0x80000000.
    EXPECT_EQ(glass->PeekSurface(), nullptr);
    EXPECT_EQ(std::vector<uint32_t>(glass->GetPixels(), glass->GetPixels() + 32 * 20),
              std::vector<uint32_t>(32 * 20, 0x80000000));
    // Nor on an image without pixels of its own.
    Image bare;
    // There is nothing to compare here; the call only has to return.
    draw(&bare);
}

}  // namespace
}  // namespace Plinth

namespace Plinth {
namespace {

// How often the log holds the text so far.
int LogCount(const std::string& text) {
    zelvo::LogStream& log = zelvo::default_log_stream();
    // Messages still in the stream's buffer wouldn't be in the file yet, so they are written out
    // before it is read. A file that can't be read counts as 0.
    log.flush();
    std::string bytes;
    if (!platform::ReadWholeFile(log.buffer()->opened_path(), bytes)) return 0;
    int count = 0;
    for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++count;
    return count;
}

TEST(SysFontTest, TextOnAMemoryImageStaysBlankAndIsLoggedOnce) {
    SysFont font(nullptr, "SansSerif", 10);
    MemoryImage image;
    image.Allocate(40, 20);
    Graphics g(&image);
    font.DrawText(&g, 2, 15, "Hi", Color(255, 255, 255), Rect(0, 0, 40, 20));
    font.DrawText(&g, 2, 15, "Again", Color(255, 255, 255), Rect(0, 0, 40, 20));
    const uint32_t* p = image.GetPixels();
    EXPECT_EQ(std::count(p, p + 40 * 20, 0u), 40 * 20);
    // The count covers the whole log so far, not just this test. It has to be 1 after two texts
    // here, even if the test above has drawn on a memory image in the same process.
    EXPECT_EQ(LogCount("A system font draws only on display surfaces"), 1);
}

}  // namespace
}  // namespace Plinth
