/*
 * Turns a LogFont into a FreeType face and blends its glyphs straight into a caller's pixel rows.
 * Create maps the face name to a family, lets fontconfig pick a file, opens it and derives the
 * pixel size and metrics. TextWidth and DrawText then walk the text byte by byte through GlyphFor,
 * which renders a byte's glyph on first use and keeps it in the font. Because that cache and the
 * face change even in const calls, both methods hold the one font lock while they use them.
 */
#include "platform/gdi/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/system/codepage.h"

namespace platform {

// Divides magnitudes and restores the sign last, since integer division truncates toward zero and
// adding half to a negative product would round it the wrong way. For -7 * 1 / 2 the magnitude is
// (7 + 1) / 2 = 4, so the result is -4.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * b;
    const int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    return int(negative ? -magnitude : magnitude);
}

namespace {

// FreeType objects are not safe to share between threads; one lock covers them all.
std::mutex& FontLock() {
    static std::mutex lock;
    return lock;
}

FT_Library Library() {
    // The result of the first attempt is kept, so a failed start is not retried and Create keeps
    // returning null.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return library;
}

const char kFallbackSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Sizes beyond this are refused rather than rendered into huge glyph bitmaps.
constexpr int kMaxPixelHeight = 1024;

// Compares without regard to case. A name that is not listed goes on in its own spelling for
// fontconfig to look up.
std::string MapFamily(const std::string& face) {
    std::string upper = face;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper.empty() || upper == "SANSSERIF" || upper == "TAHOMA" || upper == "ARIAL" ||
        upper == "MS SANS SERIF" || upper == "VERDANA")
        return "DejaVu Sans";
    if (upper == "COURIER NEW" || upper == "COURIER" || upper == "MONOSPACED") return "DejaVu Sans Mono";
    if (upper == "TIMES NEW ROMAN" || upper == "SERIF") return "DejaVu Serif";
    return face;
}

// bold and italic tell what the chosen file offers, not what was asked for; Create compares the
// two to decide which styles to imitate.
struct FaceChoice {
    std::string path;
    int index = 0;
    bool bold = false;
    bool italic = false;
};

// The font configuration, loaded once and handed back to fontconfig at exit.
struct FontConfiguration {
    FontConfiguration() : config(FcInitLoadConfigAndFonts()) {}
    ~FontConfiguration() {
        if (config) FcConfigDestroy(config);
        FcFini();
    }
    FcConfig* config;
};

// fontconfig settles for the nearest face it has, so the weight and slant are read back from the
// match. On false the choice is left untouched. The static configuration is used under the font
// lock that Create holds.
bool MatchFace(const std::string& family, bool bold, bool italic, FaceChoice& choice) {
    static FontConfiguration configuration;
    FcConfig* config = configuration.config;
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: first the configured aliases and rules, then
    // defaults for what the pattern leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        // The string belongs to the match, so it is copied before the match is destroyed.
        choice.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &choice.index) != FcResultMatch) choice.index = 0;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        choice.bold = weight >= FC_WEIGHT_DEMIBOLD;
        choice.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

// Sizes are in pixels, left and top are offsets from the pen and the baseline, and coverage holds
// width * rows bytes without padding. Ready with empty coverage means there is nothing to draw.
struct Glyph {
    bool ready = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

inline uint8_t Mix(int dst, int src, int a) { return uint8_t(dst + (src - dst) * a / 255); }

// Does no bounds check; DrawText clips x and y beforehand.
void BlendPixel(const PixelBuffer& buffer, int x, int y, uint32_t rgb, int a) {
    uint8_t* row = static_cast<uint8_t*>(buffer.pixels) + ptrdiff_t(y) * buffer.pitch;
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    switch (buffer.layout) {
        case PixelLayout::ARGB8888: {
            uint32_t& p = reinterpret_cast<uint32_t*>(row)[x];
            const int dstA = int(p >> 24);
            // Straight-alpha "over". Over a fully transparent pixel outA equals a, and the colour
            // comes out as the pure text colour instead of being darkened. With a = 128 on an
            // opaque pixel, outA is 128 + 127 = 255.
            const int outA = a + dstA * (255 - a) / 255;
            if (outA == 0) return;
            auto over = [&](int src, int dst) {
                return uint32_t((src * a + dst * dstA * (255 - a) / 255) / outA);
            };
            p = (uint32_t(outA) << 24) | (over(r, int(p >> 16) & 0xFF) << 16) |
                (over(g, int(p >> 8) & 0xFF) << 8) | over(b, int(p) & 0xFF);
            return;
        }
        case PixelLayout::XRGB8888: {
            uint32_t& p = reinterpret_cast<uint32_t*>(row)[x];
            p = (p & 0xFF000000u) | (uint32_t(Mix(int(p >> 16) & 0xFF, r, a)) << 16) |
                (uint32_t(Mix(int(p >> 8) & 0xFF, g, a)) << 8) | Mix(int(p) & 0xFF, b, a);
            return;
        }
        case PixelLayout::RGB565: {
            uint16_t& p = reinterpret_cast<uint16_t*>(row)[x];
            // Channels are widened to 0..255, mixed, then narrowed with 127 added to round.
            // Without it an unchanged value would drift down: red 17 widens to 139, and (139 * 31
            // + 127) / 255 gives 17 again, where plain truncation gives 16.
            const int dr = ((p >> 11) & 31) * 255 / 31, dg = ((p >> 5) & 63) * 255 / 63,
                      db = (p & 31) * 255 / 31;
            p = uint16_t(((Mix(dr, r, a) * 31 + 127) / 255) << 11 | ((Mix(dg, g, a) * 63 + 127) / 255) << 5 |
                         ((Mix(db, b, a) * 31 + 127) / 255));
            return;
        }
        case PixelLayout::XRGB1555: {
            uint16_t& p = reinterpret_cast<uint16_t*>(row)[x];
            const int dr = ((p >> 10) & 31) * 255 / 31, dg = ((p >> 5) & 31) * 255 / 31,
                      db = (p & 31) * 255 / 31;
            p = uint16_t((p & 0x8000) | ((Mix(dr, r, a) * 31 + 127) / 255) << 10 |
                         ((Mix(dg, g, a) * 31 + 127) / 255) << 5 | ((Mix(db, b, a) * 31 + 127) / 255));
            return;
        }
    }
}

}  // namespace

// After Create only the glyph cache and the face's working state change, which is why the plain
// getters need no lock.
struct SystemFont::Impl {
    LogFont logFont;
    TextMetrics metrics;
    std::string path;
    FT_Face face = nullptr;
    bool emboldenGlyphs = false;
    bool slantGlyphs = false;
    int underlineOffset = 0;  // below the baseline
    int underlineThickness = 1;
    std::array<Glyph, 256> glyphs;

    ~Impl() {
        std::lock_guard<std::mutex> hold(FontLock());
        if (face) FT_Done_Face(face);
    }

    // Called with the lock held.
    const Glyph& GlyphFor(uint8_t byte) {
        Glyph& glyph = glyphs[byte];
        if (glyph.ready) return glyph;
        // Set before the work starts, so a glyph that fails to load or render is remembered as
        // empty and not tried at each use.
        glyph.ready = true;
        // Control characters have no picture and no advance.
        if (byte < 32) return glyph;
        const FT_UInt index = FT_Get_Char_Index(face, Cp1251ToCodePoint(byte));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
        FT_GlyphSlot slot = face->glyph;
        // Both effects reshape the outline, so they must precede rendering, and emboldening can
        // widen the advance, so that is read afterwards.
        if (slantGlyphs) FT_GlyphSlot_Oblique(slot);
        if (emboldenGlyphs) FT_GlyphSlot_Embolden(slot);
        // Advances are in 1/64 pixel and 32 rounds to the nearest: 620 becomes 652 >> 6 = 10.
        // Storing it before rendering keeps the spacing even if rendering fails.
        glyph.advance = int((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = int(bitmap.width);
        glyph.rows = int(bitmap.rows);
        glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
        for (int y = 0; y < glyph.rows; ++y) {
            // The cache is top row first whichever way the bitmap runs. Its pitch may exceed the
            // width, so only width bytes are copied per row.
            const int row = bitmap.pitch >= 0 ? y : glyph.rows - 1 - y;
            const uint8_t* source = bitmap.buffer + ptrdiff_t(row) * std::abs(bitmap.pitch);
            std::copy(source, source + glyph.width, glyph.coverage.begin() + ptrdiff_t(y) * glyph.width);
        }
        return glyph;
    }
};

SystemFont::SystemFont(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
SystemFont::~SystemFont() = default;

std::unique_ptr<SystemFont> SystemFont::Create(const LogFont& logFont) {
    std::lock_guard<std::mutex> hold(FontLock());
    FT_Library library = Library();
    if (!library) return nullptr;
    const bool bold = logFont.weight >= 600;
    FaceChoice choice;
    // The fallback choice has bold and italic false, so requested styles are then imitated on the
    // plain face.
    if (!MatchFace(MapFamily(logFont.faceName), bold, logFont.italic, choice))
        choice = FaceChoice{kFallbackSans};
    auto impl = std::make_unique<Impl>();
    if (FT_New_Face(library, choice.path.c_str(), choice.index, &impl->face) != 0) {
        impl->face = nullptr;
        // Replacing the choice also makes FacePath report the file really opened.
        choice = FaceChoice{kFallbackSans};
        if (FT_New_Face(library, choice.path.c_str(), 0, &impl->face) != 0) {
            impl->face = nullptr;
            return nullptr;
        }
    }
    FT_Face face = impl->face;
    impl->logFont = logFont;
    impl->path = choice.path;
    impl->emboldenGlyphs = bold && !choice.bold;
    impl->slantGlyphs = logFont.italic && !choice.italic;

    // The cell spans the face's Windows ascent and descent when it has them.
    int cellAscent = face->ascender, cellDescent = -face->descender;
    // FreeType marks a missing OS/2 table with version 0xFFFF. Without usable values there, the
    // face's own ascender and descender stay in force; the latter is negative below the baseline,
    // hence its sign change.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        cellAscent = os2->usWinAscent;
        cellDescent = os2->usWinDescent;
    }
    const int unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    int pixels = 16;
    if (logFont.height < 0) pixels = -logFont.height;
    // Scales a cell height down to an em height. With 2048 units per em and a cell of 1901 + 483
    // units, height 16 gives 16 * 2048 / 2384, rounded to 14 pixels. Height 0 keeps the default of
    // 16.
    if (logFont.height > 0)
        pixels = std::max(1, MulDiv(logFont.height, unitsPerEm, std::max(1, cellAscent + cellDescent)));
    pixels = std::clamp(pixels, 1, kMaxPixelHeight);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) return nullptr;

    // Ascent and descent are rounded separately and then summed, so the height always agrees with
    // them. In the example above they are 13 and 3, giving back 16.
    impl->metrics.ascent = MulDiv(cellAscent, pixels, unitsPerEm);
    impl->metrics.descent = MulDiv(cellDescent, pixels, unitsPerEm);
    impl->metrics.height = impl->metrics.ascent + impl->metrics.descent;
    // The face gives the position as negative below the baseline. Both values are at least 1 so
    // that small sizes keep a visible line clear of the baseline.
    impl->underlineOffset = std::max(1, MulDiv(-face->underline_position, pixels, unitsPerEm));
    impl->underlineThickness = std::max(1, MulDiv(face->underline_thickness, pixels, unitsPerEm));
    return std::unique_ptr<SystemFont>(new SystemFont(std::move(impl)));
}

const LogFont& SystemFont::GetLogFont() const { return mImpl->logFont; }
const TextMetrics& SystemFont::Metrics() const { return mImpl->metrics; }
const std::string& SystemFont::FacePath() const { return mImpl->path; }

// Sums advances, not inked pixels, so a slanted glyph may reach past the result. Empty text gives
// 0.
int SystemFont::TextWidth(const std::string& text) const {
    std::lock_guard<std::mutex> hold(FontLock());
    int widest = 0, line = 0;
    for (char c : text) {
        if (c == '\n') {
            line = 0;
            continue;
        }
        line += mImpl->GlyphFor(uint8_t(c)).advance;
        widest = std::max(widest, line);
    }
    return widest;
}

// A newline has neither picture nor advance here, so the text after it continues on the same row.
void SystemFont::DrawText(const PixelBuffer& buffer, int x, int top, const std::string& text, uint32_t rgb,
                          const ClipBox& clip) const {
    // The clip box is cut down to the buffer once, and the loops below stay within it; an empty
    // result returns before the lock is taken.
    const int left = std::max(0, clip.left), right = std::min(buffer.width, clip.right);
    const int upper = std::max(0, clip.top), lower = std::min(buffer.height, clip.bottom);
    if (!buffer.pixels || left >= right || upper >= lower) return;
    std::lock_guard<std::mutex> hold(FontLock());
    const int baseline = top + mImpl->metrics.ascent;
    int pen = x;
    for (char c : text) {
        const Glyph& glyph = mImpl->GlyphFor(uint8_t(c));
        // top counts upward from the baseline while y grows downward, hence the subtraction:
        // baseline 113 and top 10 start the glyph at row 103.
        const int gx = pen + glyph.left, gy = baseline - glyph.top;
        const int x0 = std::max(gx, left), x1 = std::min(gx + glyph.width, right);
        const int y0 = std::max(gy, upper), y1 = std::min(gy + glyph.rows, lower);
        for (int y = y0; y < y1; ++y)
            for (int px = x0; px < x1; ++px) {
                const int a = glyph.coverage[size_t(y - gy) * size_t(glyph.width) + size_t(px - gx)];
                if (a) BlendPixel(buffer, px, y, rgb, a);
            }
        pen += glyph.advance;
    }
    // Runs from x to the final pen position, so spaces are underlined too.
    if (mImpl->logFont.underline) {
        const int y0 = std::max(baseline + mImpl->underlineOffset, upper);
        const int y1 = std::min(baseline + mImpl->underlineOffset + mImpl->underlineThickness, lower);
        const int x0 = std::max(x, left), x1 = std::min(pen, right);
        for (int y = y0; y < y1; ++y)
            for (int px = x0; px < x1; ++px) BlendPixel(buffer, px, y, rgb, 255);
    }
}

}  // namespace platform
