/*
 * Wraps a font made by the system and draws its text straight into the pixels of a display
 * surface. Construction ends by copying the system font's metrics, which drawing needs to place
 * the text. If there is no system font, measuring gives 0 and drawing does nothing.
 */
#include "engine/fonts/SysFont.h"

#include <atomic>

#include "engine/graphics/Graphics.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"

namespace Plinth {

// Points are 1/72 inch, so at 96 pixels per inch 12 points ask for a height of -16.
SysFont::SysFont(FontHost* app, const std::string& faceName, int pointSize, int charSet, bool bold,
                 bool italic, bool underline)
    : mApp(app) {
    platform::LogFont logFont;
    // A negative height asks for the character height, not the cell's.
    logFont.height = -platform::MulDiv(pointSize, platform::kLogPixelsY, 72);
    logFont.weight = bold ? platform::FW_BOLD : platform::FW_NORMAL;
    logFont.italic = italic;
    logFont.underline = underline;
    logFont.charSet = charSet;
    logFont.faceName = faceName;
    mFont = platform::SystemFont::Create(logFont);
    TakeMetrics();
}

// The system font has a single owner, so a copy creates its own from the same description.
SysFont::SysFont(const SysFont& other) : Font(other), mApp(other.mApp) {
    if (other.mFont) mFont = platform::SystemFont::Create(other.mFont->GetLogFont());
    TakeMetrics();
}

SysFont::~SysFont() = default;

void SysFont::TakeMetrics() {
    mAscentPadding = 0;
    mLineSpacingOffset = 0;
    mHeight = mFont ? mFont->Metrics().height : 0;
    mAscent = mFont ? mFont->Metrics().ascent : 0;
}

Font* SysFont::Clone() { return new SysFont(*this); }

int SysFont::TextWidth(const std::string& text) { return mFont ? mFont->TextWidth(text) : 0; }

void SysFont::DrawText(Graphics* g, int x, int y, const std::string& text, const Color& color,
                       const Rect& clip) {
    if (!mFont || !g) return;
    // The text bypasses the graphics' own drawing, so its translation is added by hand.
    const int left = int(float(x) + g->mTransX);
    const int top = int(float(y - mAscent + 1) + g->mTransY);
    const platform::ClipBox box{clip.mX, clip.mY, clip.mX + clip.mWidth, clip.mY + clip.mHeight};
    // Packed as 0xRRGGBB without alpha: 255, 128, 0 becomes 0xFF8000.
    const uint32_t rgb = (uint32_t(color.mRed & 0xFF) << 16) | (uint32_t(color.mGreen & 0xFF) << 8) |
                         uint32_t(color.mBlue & 0xFF);

    // Text goes through the display surface's device context: an image without one takes none.
    auto* surface = dynamic_cast<SurfaceTextAccess*>(g->mDestImage);
    // A missing destination image also ends up here, as the cast of a null pointer is null.
    if (!surface) {
        // Blank text is easy to miss; say so once rather than on every frame.
        static std::atomic<bool> told{false};
        // The exchange lets exactly one caller see false, even when several threads draw.
        if (!told.exchange(true))
            zelvo::log_write_string(zelvo::warning_log(),
                                    "A system font draws only on display surfaces; text \"" + text +
                                        "\" on another image stays blank");
        return;
    }
    platform::PixelBuffer pixels;
    // EndText is owed only after BeginText has succeeded.
    if (!surface->BeginText(pixels)) return;
    mFont->DrawText(pixels, left, top, text, rgb, box);
    surface->EndText();
}

}  // namespace Plinth
