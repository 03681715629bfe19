/*
 * Finds a font file through fontconfig, opens it with FreeType and turns Windows-1251 bytes into
 * coverage bitmaps, kerning values and blended text. A renderer resolves its face once, in the
 * constructor; if that fails, face_ stays null, Render gives empty glyphs, Kerning gives 0 and
 * DrawText draws nothing. Loading a glyph overwrites the face's one glyph slot, so a renderer must
 * not be shared between threads although its methods are const. The font file lookup has a lock
 * and a cache of its own, common to all renderers.
 */
#include "glyphs.h"

#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/system/codepage.h"

namespace contentgen {

std::string FindFontFile(const std::string& pattern) {
    // fontconfig's set-up is slow and not thread-safe everywhere: one lookup at a time, each once.
    static std::mutex lock;
    static std::map<std::string, std::string> known;
    std::lock_guard<std::mutex> hold(lock);
    if (const auto it = known.find(pattern); it != known.end()) return it->second;
    // The empty entry goes in before the search, so a pattern that finds nothing is remembered too
    // and is not searched again.
    std::string& found = known[pattern];
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (pat) {
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pat, &result);
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        // Only a DejaVu face will do: another family would change the look from machine to machine.
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            std::string(reinterpret_cast<char*>(family)).rfind("DejaVu", 0) == 0)
            found = reinterpret_cast<char*>(file);
        // file and family point into match, so the path has to be copied into found before this.
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    return found;
}

GlyphRenderer::GlyphRenderer(const std::string& face, int pixels) {
    const std::string file = FindFontFile(face);
    FT_Library lib = nullptr;
    if (file.empty() || FT_Init_FreeType(&lib) != 0) return;
    // Stored before the face is opened, so the destructor frees the library even when FT_New_Face
    // fails.
    library_ = lib;
    FT_Face f = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &f) != 0) return;
    FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixels));
    face_ = f;
    // FreeType measures in 64ths of a pixel; adding 63 rounds up, so 900 (14.06 pixels) becomes
    // 15. The descender is negative below the baseline, hence the minus sign.
    ascent_ = int((f->size->metrics.ascender + 63) >> 6);
    descent_ = int((-f->size->metrics.descender + 63) >> 6);
}

GlyphRenderer::~GlyphRenderer() {
    // The face goes first: closing the library also destroys its faces and would leave this handle
    // dangling.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

Glyph GlyphRenderer::Render(unsigned char code) const {
    Glyph g;
    if (!face_) return g;
    FT_Face f = static_cast<FT_Face>(face_);
    if (FT_Load_Char(f, platform::Cp1251ToCodePoint(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return g;
    const FT_Bitmap& bm = f->glyph->bitmap;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    // Rounded to the nearest pixel: 600 (9.4 pixels) gives 9, 610 (9.5) gives 10.
    g.advance = int((f->glyph->advance.x + 32) >> 6);
    g.coverage.resize(size_t(g.width) * g.height);
    // FreeType's rows lie pitch bytes apart, which may be more than the width; the copy packs them
    // to exactly width bytes.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) g.coverage[size_t(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
    return g;
}

int GlyphRenderer::Kerning(unsigned char left, unsigned char right) const {
    if (!face_) return 0;
    FT_Face f = static_cast<FT_Face>(face_);
    if (!FT_HAS_KERNING(f)) return 0;
    FT_Vector k{};
    FT_Get_Kerning(f, FT_Get_Char_Index(f, platform::Cp1251ToCodePoint(left)),
                   FT_Get_Char_Index(f, platform::Cp1251ToCodePoint(right)), FT_KERNING_DEFAULT, &k);
    return int(k.x >> 6);
}

int GlyphRenderer::DrawText(Canvas& canvas, int x, int y, const std::string& text, const Rgba& colour) const {
    const int start = x;
    for (unsigned char ch : text) {
        const Glyph g = Render(ch);
        for (int j = 0; j < g.height; ++j)
            for (int i = 0; i < g.width; ++i)
                canvas.Blend(x + g.left + i, y - g.top + j, colour,
                             g.coverage[size_t(j) * g.width + i] / 255.0f);
        // The pen moves by the advance alone; kerning is not applied here.
        x += g.advance;
    }
    return x - start;
}

}  // namespace contentgen
