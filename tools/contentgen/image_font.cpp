#include "image_font.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "glyphs.h"

namespace contentgen {

namespace {

constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
// Windows-1251's letters beyond ASCII: Ё and ё, and А to я, so that names and texts in Russian
// can be typed and drawn.
constexpr int kCapitalYo = 168;
constexpr int kSmallYo = 184;
constexpr int kFirstCyrillic = 192;
constexpr int kLastCyrillic = 255;

// The characters a font draws, in the order of its description.
std::vector<unsigned char> FontCharacters() {
    std::vector<unsigned char> chars;
    for (int c = kFirstPrintable; c <= kLastPrintable; ++c) chars.push_back(static_cast<unsigned char>(c));
    chars.push_back(kCapitalYo);
    chars.push_back(kSmallYo);
    for (int c = kFirstCyrillic; c <= kLastCyrillic; ++c) chars.push_back(static_cast<unsigned char>(c));
    return chars;
}

bool IsLetter(unsigned char c) {
    return std::isalpha(c) || c == kCapitalYo || c == kSmallYo || c >= kFirstCyrillic;
}

// A character as the description language quotes it.
std::string Quoted(unsigned char c) {
    if (c == '\'') return "\"'\"";
    if (c == '\\') return "'\\\\'";
    return std::string("'") + char(c) + "'";
}

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "r g b" (0-255) as the description language's colour (0-1, alpha 0); the reader truncates
// each value times 255, so each is taken from the middle of its channel value.
std::string InkColour(const std::string& ink) {
    constexpr float kChannelMiddle = 0.5f;
    std::istringstream in(ink);
    std::ostringstream out;
    int channel = 0;
    for (int i = 0; i < 3 && in >> channel; ++i)
        out << std::min(255.0f, float(channel) + kChannelMiddle) / 255.0f << " ";
    out << "0";
    return out.str();
}

// How far the glyphs, outline included, reach past the box the font gives a string: its pen
// to its width across, its ascent and descent down. A button's face is cut to that box.
struct Overhang {
    int left = 0, right = 0;   // past the pen and past the advance
    int above = 0, below = 0;  // the rows above and below the baseline the glyphs need
};

Overhang Measure(const std::vector<Glyph>& glyphs, const GlyphRenderer& renderer, int pad) {
    Overhang o{0, 0, renderer.ascent(), renderer.descent()};
    for (const Glyph& g : glyphs) {
        if (g.width == 0) continue;
        o.left = std::max(o.left, pad - g.left);
        o.right = std::max(o.right, g.left + g.width + pad - g.advance);
        o.above = std::max(o.above, g.top);
        o.below = std::max(o.below, g.height - g.top);
    }
    return o;
}

}  // namespace

bool WriteImageFont(const std::string& base, const FontRecipe& recipe, std::string& error) {
    GlyphRenderer renderer(recipe.face, recipe.pixels);
    if (!renderer.ok()) {
        error = "no DejaVu face for '" + recipe.face + "'";
        return false;
    }
    const int pad = recipe.outline;
    const std::vector<unsigned char> characters = FontCharacters();
    std::vector<Glyph> glyphs;
    int sheetWidth = 0;
    for (unsigned char c : characters) {
        glyphs.push_back(renderer.Render(c));
        sheetWidth += std::max(1, glyphs.back().width + 2 * pad) + 1;
    }
    // The cells hold the tallest glyphs whole. Each glyph's width holds it and its outline
    // whatever letter it is, and the spacing takes that room back between letters, so a string's
    // width holds its first and last letters while the letters keep their places.
    const Overhang overhang = Measure(glyphs, renderer, pad);
    const int ascent = overhang.above + pad;
    const int cellHeight = overhang.above + overhang.below + 2 * pad;
    const int room = overhang.left + overhang.right;
    // Row 0 holds the glyphs, row 1 the same glyphs grown by the outline width.
    Canvas sheet(sheetWidth, 2 * cellHeight);
    std::ostringstream chars, fillRects, lineRects, offsets, widths, kerns, kernValues;
    int x = 0;
    for (size_t n = 0; n < characters.size(); ++n) {
        const Glyph& g = glyphs[n];
        const int cellWidth = std::max(1, g.width + 2 * pad);
        const int top = ascent - g.top;  // row of the bitmap's first line inside the cell
        for (int j = 0; j < g.height; ++j)
            for (int i = 0; i < g.width; ++i) {
                const float v = g.coverage[size_t(j) * g.width + i] / 255.0f;
                sheet.Blend(x + pad + i, top + j, Rgba{1, 1, 1, 1}, v);
            }
        for (int j = 0; j < cellHeight; ++j)
            for (int i = 0; i < cellWidth; ++i) {
                float best = 0;
                for (int dy = -pad; dy <= pad; ++dy)
                    for (int dx = -pad; dx <= pad; ++dx) {
                        if (dx * dx + dy * dy > pad * pad + pad) continue;
                        const int gx = i - pad + dx, gy = j - top + dy;
                        if (gx < 0 || gy < 0 || gx >= g.width || gy >= g.height) continue;
                        best = std::max(best, g.coverage[size_t(gy) * g.width + gx] / 255.0f);
                    }
                sheet.Blend(x + i, cellHeight + j, Rgba{1, 1, 1, 1}, best);
            }
        const char* sep = n == 0 ? "" : " ";
        chars << sep << Quoted(characters[n]);
        fillRects << sep << "(" << x << " 0 " << cellWidth << " " << cellHeight << ")";
        lineRects << sep << "(" << x << " " << cellHeight << " " << cellWidth << " " << cellHeight << ")";
        offsets << sep << "(" << (g.left - pad + overhang.left) << " 0)";
        widths << sep << g.advance + room;
        x += cellWidth + 1;
    }
    bool firstKern = true;
    for (unsigned char a : characters)
        for (unsigned char b : characters) {
            if (!IsLetter(a) || !IsLetter(b)) continue;
            const int k = renderer.Kerning(a, b);
            if (k == 0) continue;
            kerns << (firstKern ? "" : " ") << "'" << char(a) << char(b) << "'";
            kernValues << (firstKern ? "" : " ") << k;
            firstKern = false;
        }
    const std::string png = base + ".png";
    auto image = sheet.ToImage();
    if (!image || !ImageLib::SavePngFile(png, *image, ImageLib::PngRows::Unfiltered)) {
        error = "cannot write " + png;
        return false;
    }
    std::ofstream out(base + ".txt", std::ios::binary);
    out << "# " << recipe.face << ", " << recipe.pixels << " pixels, outline " << pad << "\n";
    out << "SetDefaultPointSize " << recipe.pixels << ";\n";
    out << "Define Chars (" << chars.str() << ");\n";
    out << "Define Offsets (" << offsets.str() << ");\n";
    out << "Define Widths (" << widths.str() << ");\n";
    // The outline is drawn first along the whole string, in a fixed colour: dark, or the halo's.
    for (const char* layer : {"Outline", "Main"}) {
        const bool outline = std::string(layer) == "Outline";
        out << "CreateLayer " << layer << ";\n";
        out << "LayerSetImage " << layer << " '" << FileName(png) << "';\n";
        out << "LayerSetAscent " << layer << " " << ascent << ";\n";
        out << "LayerSetImageMap " << layer << " Chars (" << (outline ? lineRects.str() : fillRects.str())
            << ");\n";
        out << "LayerSetCharOffsets " << layer << " Chars Offsets;\n";
        out << "LayerSetCharWidths " << layer << " Chars Widths;\n";
        if (room != 0) out << "LayerSetSpacing " << layer << " " << -room << ";\n";
        if (!firstKern)
            out << "LayerSetKerningPairs " << layer << " (" << kerns.str() << ") (" << kernValues.str()
                << ");\n";
        if (outline) {
            out << "LayerSetColorMult Outline (0 0 0 0.85);\n";
            out << "LayerSetColorAdd Outline ("
                << (recipe.halo.empty() ? std::string("0.17 0.12 0.09 0") : InkColour(recipe.halo)) << ");\n";
            out << "LayerSetBaseOrder Outline -1;\n";
        } else if (!recipe.ink.empty()) {
            // The drawing colour's alpha alone is kept.
            out << "LayerSetColorMult Main (0 0 0 1);\n";
            out << "LayerSetColorAdd Main (" << InkColour(recipe.ink) << ");\n";
        }
    }
    if (!out) {
        error = "cannot write " + base + ".txt";
        return false;
    }
    return true;
}

}  // namespace contentgen
