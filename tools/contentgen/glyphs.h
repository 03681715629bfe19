#pragma once
// Glyphs rendered with FreeType from the DejaVu faces, for image fonts and for the contact sheet.
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"

namespace contentgen {

struct Glyph {
    int width = 0, height = 0;  // of the coverage bitmap
    int left = 0, top = 0;      // bearing from the pen and the baseline
    int advance = 0;
    std::vector<uint8_t> coverage;
};

class GlyphRenderer {
public:
    // face: a fontconfig pattern such as "DejaVu Sans:bold"; pixels: the em size.
    GlyphRenderer(const std::string& face, int pixels);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    bool ok() const { return face_ != nullptr; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    // Characters are Windows-1251 bytes, as all text of the game.
    Glyph Render(unsigned char code) const;
    int Kerning(unsigned char left, unsigned char right) const;
    // Draws text with its baseline at (x, y); returns the advance.
    int DrawText(Canvas& canvas, int x, int y, const std::string& text, const Rgba& colour) const;

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
    int ascent_ = 0;
    int descent_ = 0;
};

// The font file for a fontconfig pattern, or empty.
std::string FindFontFile(const std::string& pattern);

}  // namespace contentgen
