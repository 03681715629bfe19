/*
 * Checks a number on screen by drawing it again: the expected text is rendered off screen in the
 * skin's font and colour, its fully covered pixels are collected, and the same pixels are looked
 * for in a window frame near the place the skin gives. The functions that return a HudText only
 * work out font, colour key and position, while ShowsText does the drawing and comparing. Places,
 * fonts and colours are read from the skin at the time of the call, so the skin must be loaded
 * first.
 */
#include "hud_text.h"

#include <utility>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace kandrel::test {

namespace {

// ShowsText uses this width as the frame's row length, so a frame of another width would be read
// at the wrong pixels.
constexpr int kHudWindowWidth = 800;
constexpr int kHudWindowHeight = 600;
// How far the drawn text may lie from the skin's point: the glyphs' own side bearings.
constexpr int kSlack = 4;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kColour = 0x00FFFFFFu;
// A text of a digit or two still covers this many pixels fully.
constexpr int kFewestInked = 10;

// The window's blend of an opaque pixel may round each channel down by a step or two.
constexpr int kChannelSlack = 3;

// Compares the three low colour bytes one by one and ignores the top byte. With a slack of 3, 0xFF
// matches 0xFC but not 0xFB.
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > kChannelSlack || d < -kChannelSlack) return false;
    }
    return true;
}

struct Inked {
    int x, y;
    uint32_t colour;
};

// The pixels the text's glyphs cover fully, relative to its top-left corner.
std::vector<Inked> InkedPixels(const HudText& where, const std::string& text, int& width) {
    zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
    Plinth::Font* font = skin.font(where.font);
    width = font->TextWidth(text);
    Plinth::MemoryImage image;
    image.Allocate(width, font->GetHeight());
    image.ClearPixels();
    Plinth::Graphics g(&image);
    g.SetFont(font);
    g.SetColor(where.color_key.empty() ? Plinth::Color(0, 0, 0) : skin.color(where.color_key));
    // The y given is the baseline, so passing the ascent puts the top of the text line at row 0 of
    // the image.
    g.DrawText(text, 0, font->GetAscent());
    std::vector<Inked> inked;
    const uint32_t* bits = image.GetPixels();
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x) {
            const uint32_t px = bits[y * image.mWidth + x];
            // Partly covered edge pixels blend with whatever lies behind them in the window, so
            // only pixels with a full top byte have a predictable colour.
            if ((px & kOpaque) == kOpaque) inked.push_back({x, y, px & kColour});
        }
    return inked;
}

// The text's point is relative to its control, so the two are added to get window coordinates. The
// text's own skin key doubles as its colour key.
HudText At(const std::string& control, const std::string& text, const std::string& font) {
    zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
    const zelvo::plinth::Point origin = skin.position(control);
    const zelvo::plinth::Point at = skin.position(control + "/" + text);
    return {font, control + "/" + text, {origin.x + at.x, origin.y + at.y}};
}

const std::string kBonusPanel = "root/select_bonus_control";

// The n-th bonus button's click area in window coordinates: position and size.
std::pair<zelvo::plinth::Point, zelvo::plinth::Point> BonusArea(int button) {
    zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
    const std::string key = kBonusPanel + "/b" + std::to_string(button) + "/target";
    const zelvo::plinth::Point panel = skin.position(kBonusPanel);
    const zelvo::plinth::Point at = skin.position(key);
    return {{panel.x + at.x, panel.y + at.y}, skin.dimensions(key)};
}

}  // namespace

bool ShowsText(const std::vector<uint32_t>& frame, const HudText& where, const std::string& text) {
    int width = 0;
    const std::vector<Inked> inked = InkedPixels(where, text, width);
    // A blank text has no inked pixels and would match at the first offset tried, so too few
    // pixels count as not shown.
    if (static_cast<int>(inked.size()) < kFewestInked) return false;
    // A text 21 pixels wide centred on x 400 starts at 390.
    const int left = where.centre_top.x - width / 2;
    // Tries 9 by 9 offsets, and all the pixels must match at one and the same offset.
    for (int dy = -kSlack; dy <= kSlack; ++dy)
        for (int dx = -kSlack; dx <= kSlack; ++dx) {
            bool all = true;
            for (const Inked& p : inked) {
                const int x = left + dx + p.x;
                const int y = where.centre_top.y + dy + p.y;
                if (x < 0 || y < 0 || x >= kHudWindowWidth || y >= kHudWindowHeight ||
                    !Near(frame[static_cast<size_t>(y * kHudWindowWidth + x)], p.colour)) {
                    all = false;
                    break;
                }
            }
            if (all) return true;
        }
    return false;
}

HudText GameStatText(const std::string& which) { return At("root/game_stat", which, "root/fonts/game_stat"); }
HudText LivesText() { return At("root/lives_control", "lives_text", "root/lives_control/font"); }
HudText DeadLimitText() { return At("root/dead_limit_control", "numbers", "root/dead_limit_control/font"); }
HudText BonusCountText(int button) {
    const std::string font = "root/bonuses/select/font";
    const auto [at, size] = BonusArea(button);
    const int height = zelvo::plinth::skin()->font(font)->GetHeight();
    // The empty colour key selects black. In an area 40 high at y 500, a font 16 high puts the
    // text's top at 512.
    return {font, "", {at.x + size.x / 2, at.y + (size.y - height) / 2}};
}

zelvo::plinth::Point BonusButtonCentre(int button) {
    const auto [at, size] = BonusArea(button);
    return {at.x + size.x / 2, at.y + size.y / 2};
}

HudText NavigatorText(const std::string& which) {
    return At("root/global_map/map_navigator", which, "root/fonts/game_stat");
}

}  // namespace kandrel::test
