#pragma once
#include <string>

#include "engine/graphics/Color.h"
#include "engine/graphics/Rect.h"

namespace Plinth {

class Graphics;

// The text interface: vertical metrics, widths and drawing through a Graphics.
class Font {
public:
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;

    virtual ~Font() = default;

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    virtual int GetLineSpacing() { return mHeight + mLineSpacingOffset; }
    virtual int TextWidth(const std::string& text) {
        (void)text;
        return 0;
    }
    virtual int GlyphWidth(char ch) { return TextWidth(std::string(1, ch)); }
    // No kerning in the base: the previous character is not consulted.
    virtual int GlyphWidthAfter(char ch, char previous) {
        (void)previous;
        return GlyphWidth(ch);
    }
    // x, y is the baseline start in the graphics' own coordinates; the font adds its translation.
    virtual void DrawText(Graphics* g, int x, int y, const std::string& text, const Color& color,
                          const Rect& clip) {
        (void)g, (void)x, (void)y, (void)text, (void)color, (void)clip;
    }
    virtual Font* Clone() = 0;
};

}  // namespace Plinth
