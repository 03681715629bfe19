// The pack's fonts draw Windows-1251's letters, so that a Russian name can be typed into the edit
// box (which takes a letter only where its font has a glyph) and shown wherever names and texts
// are: the other bytes above ASCII stay without glyphs, and so are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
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

}  // namespace
}  // namespace contenttest
