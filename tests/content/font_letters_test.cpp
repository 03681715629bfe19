// The pack's fonts draw Windows-1251's letters, so that a Russian name can be typed into the edit
// box (which takes a letter only where its font has a glyph) and shown wherever names and texts
// are: the other bytes above ASCII stay without glyphs, and so are refused. Every letter is drawn
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "glyphs.h"
#include "pack.h"

namespace contenttest {
namespace {

constexpr int kCapitalYo = 168;  // Ё
constexpr int kSmallYo = 184;    // ё
constexpr int kFirstCyrillic = 192;
constexpr int kLastCyrillic = 255;
constexpr int kFirstHigh = 128;
// Room around a glyph for its outline and overhang.
constexpr int kMargin = 8;
constexpr int kFirstPrintable = 33;
constexpr int kLastPrintable = 126;
// Room around a letter drawn alone, far more than any overhang.
constexpr int kRoom = 24;
// A face's pixels this covered are the letter's ink: the fainter edge of a smoothed glyph may
// fade to nothing once drawn.
constexpr int kInkCoverage = 64;

struct InkExtent {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty while right < left
    bool empty() const { return right < left; }
    void add(int x, int y) {
        if (empty()) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    bool holds(const InkExtent& e) const {
        return e.empty() ||
               (!empty() && left <= e.left && top <= e.top && right >= e.right && bottom >= e.bottom);
    }
    // As tall as `e` and standing where it does, as wide wherever it lies across: a font may set
    // its letters off from its pen.
    bool reaches(const InkExtent& e) const {
        return e.empty() ||
               (!empty() && top <= e.top && bottom >= e.bottom && right - left >= e.right - e.left);
    }
    std::string str() const {
        return "(" + std::to_string(left) + ", " + std::to_string(top) + ")-(" + std::to_string(right) +
               ", " + std::to_string(bottom) + ")";
    }
};

std::vector<int> EveryLetter() {
    std::vector<int> letters;
    for (int c = kFirstPrintable; c <= kLastPrintable; ++c) letters.push_back(c);
    letters.push_back(kCapitalYo);
    letters.push_back(kSmallYo);
    for (int c = kFirstCyrillic; c <= kLastCyrillic; ++c) letters.push_back(c);
    return letters;
}

std::string LetterName(int c) { return c < 128 ? std::string(1, char(c)) : "byte " + std::to_string(c); }

// What the pack's font draws of a letter with its pen at (0, 0) on the baseline.
InkExtent DrawnAlone(Plinth::Font& font, int c) {
    const int size = 2 * kRoom + font.GetHeight() + font.TextWidth(std::string(1, char(c)));
    Plinth::MemoryImage dest;
    dest.Allocate(size, size);
    dest.ClearPixels();
    Plinth::Graphics g(&dest);
    g.SetFont(&font);
    g.SetColor(Plinth::Color(255, 255, 255));
    g.DrawText(std::string(1, char(c)), kRoom, kRoom + font.GetAscent());
    InkExtent e;
    const uint32_t* px = dest.GetPixels();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (px[size_t(y) * size_t(size) + size_t(x)] >> 24)
                e.add(x - kRoom, y - kRoom - font.GetAscent());
    return e;
}

// How far the face's glyph reaches, grown by the outline, from the pen on the baseline.
InkExtent FaceReach(const contentgen::Glyph& g, int outline) {
    InkExtent e;
    for (int j = 0; j < g.height; ++j)
        for (int i = 0; i < g.width; ++i)
            if (g.coverage[size_t(j) * size_t(g.width) + size_t(i)] >= kInkCoverage)
                e.add(g.left + i, j - g.top);
    if (e.empty()) return e;
    return {e.left - outline, e.top - outline, e.right + outline, e.bottom + outline};
}

class PackLetters : public PackSkin {
protected:
    void SetUp() override {
        PackSkin::SetUp();
        ASSERT_NO_THROW(skin->load_resources("Loading")) << resources.ErrorText();
        ASSERT_NO_THROW(skin->load_resources("Common")) << resources.ErrorText();
    }

    // Every font id of the pack, shared ones included.
    std::vector<std::string> font_ids() const {
        std::vector<std::string> ids;
        for (const auto& entry : resources.Fonts()) ids.push_back(entry.first);
        return ids;
    }
};

// The text drawn in white on transparent black, its pen at the same place whatever it is.
std::vector<uint32_t> Drawn(Plinth::Font& font, const std::string& text, int width) {
    Plinth::MemoryImage dest;
    dest.Allocate(width, font.GetHeight() + 2 * kMargin);
    Plinth::Graphics g(&dest);
    g.SetFont(&font);
    g.SetColor(Plinth::Color(255, 255, 255));
    g.DrawText(text, kMargin, kMargin + font.GetAscent());
    return std::vector<uint32_t>(dest.GetPixels(), dest.GetPixels() + dest.mWidth * dest.mHeight);
}

bool Inked(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels)
        if (p >> 24) return true;
    return false;
}

TEST_F(PackLetters, EveryFontDrawsEachCyrillicLetterAndNoOtherByteAboveAscii) {
    std::vector<int> letters{kCapitalYo, kSmallYo};
    for (int c = kFirstCyrillic; c <= kLastCyrillic; ++c) letters.push_back(c);
    const std::vector<std::string> ids = font_ids();
    ASSERT_GE(ids.size(), 5u);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        Plinth::Font* font = skin->font(id);
        ASSERT_NE(font, nullptr);
        std::string missing;
        for (int c : letters) {
            const std::string letter(1, static_cast<char>(c));
            const int width = font->TextWidth(letter);
            if (width < 1 || !Inked(Drawn(*font, letter, width + 2 * kMargin))) missing += letter;
        }
        EXPECT_EQ(missing, "") << "the Windows-1251 letters without a glyph";
        // The euro sign, the Latin-1 bytes' places and the rest between ASCII and А have none.
        for (int c = kFirstHigh; c < kFirstCyrillic; ++c) {
            if (c == kCapitalYo || c == kSmallYo) continue;
            EXPECT_EQ(font->GlyphWidth(static_cast<char>(c)), 0) << "byte " << c;
        }
    }
}

// Cyrillic letters shaped as Latin ones in every face of the pack come out pixel for pixel as
// those: a glyph taken from the byte's Latin-1 character instead (Å for Е, Ð for Р) would differ.
TEST_F(PackLetters, CyrillicLettersShapedAsLatinOnesLookTheSame) {
    const std::string cyrillic = "\xC2\xC5\xCC\xCD\xCE\xD0\xD1\xD2\xD5\xE0\xE5\xEE\xF0\xF1\xF5";
    const std::string latin = "BEMHOPCTXaeopcx";
    ASSERT_EQ(cyrillic.size(), latin.size());
    for (const std::string& id : font_ids()) {
        Plinth::Font* font = skin->font(id);
        ASSERT_NE(font, nullptr) << id;
        std::string unlike;
        for (size_t i = 0; i < cyrillic.size(); ++i) {
            const std::string c = cyrillic.substr(i, 1), l = latin.substr(i, 1);
            const int width = font->TextWidth(l);
            if (font->TextWidth(c) != width ||
                Drawn(*font, c, width + 2 * kMargin) != Drawn(*font, l, width + 2 * kMargin))
                unlike += l;
        }
        EXPECT_EQ(unlike, "") << id << ": the Latin letters whose Cyrillic twins look otherwise";
    }
}

// Every letter of every font is drawn whole: as far as its face's glyph reaches, with its outline
// around it, and inside the box the font gives it (its width across, its height down), to which
// a button's face and a buyer's balloon picture are cut.
TEST_F(PackLetters, EveryLetterIsDrawnWholeInsideItsOwnBox) {
    int fonts = 0;
    for (const auto& [id, res] : resources.Fonts()) {
        if (res->mPath.rfind("!ref:", 0) == 0) continue;
        ++fonts;
        SCOPED_TRACE(id);
        const auto attr = [&](const std::string& name) {
            const auto found = res->mAttributes.find(name);
            return found == res->mAttributes.end() ? std::string() : found->second;
        };
        contentgen::GlyphRenderer face(attr("face"), std::atoi(attr("px").c_str()));
        ASSERT_TRUE(face.ok()) << attr("face");
        const int outline = std::atoi(attr("outline").c_str());
        Plinth::Font* font = skin->font(id);
        ASSERT_NE(font, nullptr);
        std::string cut, past;
        for (int c : EveryLetter()) {
            const InkExtent drawn = DrawnAlone(*font, c);
            const InkExtent wanted = FaceReach(face.Render(static_cast<unsigned char>(c)), outline);
            if (!drawn.reaches(wanted))
                cut += " " + LetterName(c) + " " + drawn.str() + " of " + wanted.str();
            const InkExtent box{0, -font->GetAscent(), font->TextWidth(std::string(1, char(c))) - 1,
                                font->GetHeight() - font->GetAscent() - 1};
            if (!box.holds(drawn)) past += " " + LetterName(c) + " " + drawn.str() + " past " + box.str();
        }
        EXPECT_EQ(cut, "") << "letters drawn short of their glyph and outline";
        EXPECT_EQ(past, "") << "letters drawn past their width or the font's height";
    }
    EXPECT_GE(fonts, 5);
}

}  // namespace
}  // namespace contenttest
