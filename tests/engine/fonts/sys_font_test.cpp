#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/fonts/SysFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"

namespace Plinth {
namespace {

TEST(SysFontTest, PointSizeBecomesCharacterHeightAt96Dpi) {
  SysFont ten(nullptr, "SansSerif", 10);
  ASSERT_TRUE(ten.GetSystemFont());
  EXPECT_EQ(ten.GetSystemFont()->GetLogFont().height, -13);  // 13.33 rounds to 13
  EXPECT_EQ(SysFont(nullptr, "Tahoma", 8).GetSystemFont()->GetLogFont().height, -11);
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
  std::unique_ptr<Font> clone(bold.Clone());
  auto* copy = static_cast<SysFont*>(clone.get());
  EXPECT_EQ(copy->GetSystemFont()->GetLogFont().faceName, "Tahoma");
  EXPECT_EQ(copy->GetSystemFont()->GetLogFont().weight, platform::FW_BOLD);
  EXPECT_EQ(copy->GetHeight(), bold.GetHeight());
  EXPECT_EQ(copy->TextWidth("Text"), bold.TextWidth("Text"));
}

TEST(SysFontTest, WidthsHaveNoKerning) {
  SysFont font(nullptr, "SansSerif", 10);
  EXPECT_EQ(font.GlyphWidthAfter('V', 'A'), font.GlyphWidth('V'));
  EXPECT_EQ(font.TextWidth("AV"), font.GlyphWidth('A') + font.GlyphWidth('V'));
  EXPECT_EQ(font.TextWidth("AV"), font.GetSystemFont()->TextWidth("AV"));
}

TEST(SysFontTest, TextCellStartsOneBelowBaselineMinusAscent) {
  SysFont font(nullptr, "SansSerif", 10);
  MemoryImage image;
  image.Allocate(40, 30);
  Graphics g(&image);
  g.MoveOrigin(2, 3);
  g.SetFont(&font);
  g.SetColor(Color(255, 200, 100, 7));  // alpha is not used
  g.DrawText("Hg", 5, 14);

  std::vector<uint32_t> expected(40 * 30, 0);
  platform::PixelBuffer buffer{expected.data(), 160, 40, 30, platform::PixelLayout::ARGB8888};
  font.GetSystemFont()->DrawText(buffer, 2 + 5, 3 + 14 - 12 + 1, "Hg", 0xFFC864, platform::ClipBox{0, 0, 40, 30});
  const uint32_t* pixels = image.GetPixels();
  EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 40 * 30), expected);
  EXPECT_NE(expected, std::vector<uint32_t>(40 * 30, 0));
}

TEST(SysFontTest, ClipOfTheGraphicsHolds) {
  SysFont font(nullptr, "SansSerif", 14);
  MemoryImage image;
  image.Allocate(40, 30);
  Graphics g(&image);
  g.SetFont(&font);
  g.ClipTo(0, 0, 8, 30);
  g.DrawText("WWW", 0, 20);
  const uint32_t* pixels = image.GetPixels();
  bool inside = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      if (x >= 8) {
        EXPECT_EQ(pixels[y * 40 + x], 0u) << x << "," << y;
      } else {
        inside |= pixels[y * 40 + x] != 0;
      }
    }
  EXPECT_TRUE(inside);
}

class FakeSurface : public SurfaceTextAccess {
 public:
  bool BeginText(Image* image, platform::PixelBuffer& buffer) override {
    if (image != target) return false;
    buffer = platform::PixelBuffer{pixels.data(), 64, 32, 20, platform::PixelLayout::RGB565};
    return true;
  }
  void EndText(Image*) override { ++ended; }
  Image* target = nullptr;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(32 * 20, 0);
  int ended = 0;
};

TEST(SysFontTest, DisplaySurfacesLendTheirPixelsThroughTheHook) {
  SysFont font(nullptr, "SansSerif", 10);
  FakeSurface surface;
  MemoryImage onSurface;
  onSurface.Allocate(32, 20);
  surface.target = &onSurface;
  SysFont::SetSurfaceTextAccess(&surface);
  Graphics g(&onSurface);
  g.SetFont(&font);
  g.SetColor(Color(255, 255, 255));
  g.DrawText("Hi", 1, 14);
  SysFont::SetSurfaceTextAccess(nullptr);
  EXPECT_EQ(surface.ended, 1);
  EXPECT_NE(surface.pixels, std::vector<uint16_t>(32 * 20, 0));
  EXPECT_EQ(onSurface.GetPixels()[0], 0u);  // the memory pixels were not the target

  // An image that has no pixels of its own draws nothing.
  Image bare;
  Graphics none(&bare);
  none.SetFont(&font);
  none.DrawText("Hi", 0, 10);
}

}  // namespace
}  // namespace Plinth
