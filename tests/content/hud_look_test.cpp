// What a player sees of the HUD and the dialogues, measured on the pack's own pictures and fonts:
// the buyers hang below the top bar, the menu button's label fits its plate, the shop's arrows
// point the way they stand, the dialogues' messages and buttons are dark, and the map and the
// backgrounds have no seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/StaticImage.h"
#include "framework/plinth/Tooltip.h"
#include "pack.h"

namespace contenttest {
namespace {

using zelvo::plinth::Point;

// A pixel at least this opaque is seen.
constexpr uint32_t kSeenAlpha = 128;
// Light letters and arrows: the sum of the three channels above this.
constexpr int kLightInk = 3 * 150;

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }
int Lightness(uint32_t pixel) {
    return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
}
int Lightness(const Plinth::Color& c) { return c.mRed + c.mGreen + c.mBlue; }

class HudLook : public PackSkin {
protected:
    void SetUp() override {
        PackSkin::SetUp();
        ASSERT_NO_THROW(skin->load_resources("Loading")) << resources.ErrorText();
        ASSERT_NO_THROW(skin->load_resources("Common")) << resources.ErrorText();
    }

    Plinth::MemoryImage& picture(const std::string& id) const {
        Plinth::MemoryImage* image = skin->image(id).GetImage();
        EXPECT_NE(image, nullptr) << id;
        static Plinth::MemoryImage none;
        return image ? *image : none;
    }
    uint32_t pixel(const std::string& id, int x, int y) const {
        Plinth::MemoryImage& image = picture(id);
        return image.GetPixels()[y * image.mWidth + x];
    }
    // The height of a balloon of the buyers' frame holding a picture of that size.
    int balloon_height(Point content_size) const {
        auto content = std::make_shared<zelvo::plinth::StaticImage>(nullptr);
        Plinth::MemoryImage inside;
        inside.Allocate(content_size.x, content_size.y);
        content->set_image(&inside);
        return zelvo::plinth::Tooltip("root/tooltips/buyer_baloon", content).size().y;
    }
};

// The top bar is the game screen's decor; the buyers' scroll, the buyers and the balloons that
// open over them stay below it, clear of the lives and the menu button that stand on it. A
// balloon opens above the middle of its buyer's place (the place's width halved) and is at its
// tallest holding the largest order: three rows of flowers, at the orders' scale.
TEST_F(HudLook, TheBuyersAndTheirBalloonsHangBelowTheTopBar) {
    const int bar = picture("root/game/decor").mHeight;
    ASSERT_GT(bar, 0);
    const Point panel = skin->position("root/bouquets");
    Plinth::MemoryImage& roll = picture("root/bouquets/roll");
    for (int y = 0; y < std::min(roll.mHeight, bar - panel.y); ++y)
        for (int x = 0; x < roll.mWidth; ++x)
            ASSERT_LT(Alpha(pixel("root/bouquets/roll", x, y)), kSeenAlpha)
                << "the scroll shows at (" << x << ", " << y << ") of the bar";

    const Point cell = skin->dimensions("root/cell_skin/simple/cell");
    const int row_step = cell.y + skin->offset("root/cell_skin/simple/cell").y;
    const int flower = picture("root/cell_skin/meadow/cell_type_1/normal").mHeight;
    const float scale = skin->get_float("root/combs", "scale");
    constexpr int kLargestOrderRows = 3;
    const int order_height =
        static_cast<int>(scale * float((kLargestOrderRows - 1) * row_step + flower) + 0.5f);
    const int tallest = balloon_height({order_height, order_height});
    for (int place = 1; place <= 3; ++place) {
        SCOPED_TRACE("place " + std::to_string(place));
        const std::string key = "root/bouquets/buyer_" + std::to_string(place);
        const int top = panel.y + skin->position(key).y;
        EXPECT_GE(top, bar);
        const int width = skin->dimensions(key).x;
        EXPECT_GE(top + width / 2 - tallest, bar) << "a balloon " << tallest << " high";
    }
}

// The menu button on the map and in the levels opens the game's menu: its label stands inside its
// plate, clear of the frame, centred where the button's skin x puts it.
TEST_F(HudLook, TheMenuButtonsLabelFitsItsPlate) {
    constexpr int kFrameMargin = 8;
    Plinth::Font* font = skin->font("root/button/normal/font");
    const int label = font->TextWidth(skin->text("root/buttons/menu/@label"));
    for (const std::string prefix : {"root/game/menu_button", "root/global_map/menu_button"}) {
        SCOPED_TRACE(prefix);
        const int plate = picture(prefix + "/menu_back").mWidth;
        const int centre = skin->position(prefix + "/menu").x;
        EXPECT_GE(centre - label / 2, kFrameMargin);
        EXPECT_LE(centre + (label + 1) / 2, plate - kFrameMargin);
    }
}

// In each row of the shop the arrow that adds a bonus points right and stands right of the one
// that takes it back, which points left. An arrow's light ink is broad at its back and narrows to
// its point: more of it lies in the half it points away from.
TEST_F(HudLook, TheShopsAddArrowPointsRightAndStandsRightOfTheRemoveArrow) {
    // Positive: pointing right.
    const auto pointing = [&](const std::string& id) {
        Plinth::MemoryImage& image = picture(id);
        const auto ink = [&](int x, int y) {
            const uint32_t p = image.GetPixels()[y * image.mWidth + x];
            return Alpha(p) >= kSeenAlpha && Lightness(p) > kLightInk;
        };
        int left = image.mWidth, right = -1;
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
                if (ink(x, y)) left = std::min(left, x), right = std::max(right, x);
        EXPECT_LE(left, right) << id << " shows no arrow";
        int balance = 0;
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = left; x <= right; ++x)
                if (ink(x, y)) balance += 2 * x < left + right ? 1 : 2 * x > left + right ? -1 : 0;
        return balance;
    };
    EXPECT_GT(pointing("root/shop_screen/buy/normal"), 0);
    EXPECT_LT(pointing("root/shop_screen/sell/normal"), 0);
    for (const std::string row : {"cut", "heal_all_ill", "heal_all"}) {
        const std::string key = "root/shop_screen/" + row;
        EXPECT_GT(skin->position(key + "/buy").x, skin->position(key + "/sell").x) << row;
    }
}

// A dialogue's message reads as the other dialogues' messages do: letters of the message box's
// ink on the paper, with no darker outline filling their holes and nothing lighter than the paper.
// Each is drawn in the colour its screen draws it in (the new-or-continue question, the quit
// question, the buyers' balloons and the shop's gold always white).
TEST_F(HudLook, EveryDialoguesMessageIsDarkInkWithoutAnOutline) {
    constexpr int kNear = 40;
    const Plinth::Color ink = skin->color("root/message_screen/text");
    const struct {
        std::string font;
        Plinth::Color drawn;
        std::string paper;
    } cases[] = {
        {"root/message_screen/font", ink, "root/message_screen/background"},
        {"root/pause_screen/font", skin->color("root/pause_screen/text"), "root/pause_screen/background"},
        {"root/new_or_continue_game/text/font", Plinth::Color(255, 255, 255),
         "root/new_or_continue_game/background"},
        // The quit question, the buyers' words ("Click me", "x20") and the shop's gold are drawn
        // white.
        {"root/menu_exit/text/font", Plinth::Color(255, 255, 255), "root/menu_exit/background"},
        {"root/buyers/font", Plinth::Color(255, 255, 255), "root/tooltips/buyer_baloon"},
        {"root/shop_screen/font", Plinth::Color(255, 255, 255), "root/shop_screen/background"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        Plinth::MemoryImage& back = picture(c.paper);
        const uint32_t paper = back.GetPixels()[back.mHeight / 2 * back.mWidth + back.mWidth / 2];
        Plinth::Font* f = skin->font(c.font);
        const std::string text = "Paused. Press Space to go on.";
        Plinth::MemoryImage dest;
        dest.Allocate(f->TextWidth(text) + 8, f->GetHeight() + 8);
        std::fill(dest.GetPixels(), dest.GetPixels() + dest.mWidth * dest.mHeight, paper);
        Plinth::Graphics g(&dest);
        g.SetFont(f);
        g.SetColor(c.drawn);
        g.DrawText(text, 4, 4 + f->GetAscent());
        int inked = 0, darker = 0, lighter = 0;
        for (int i = 0; i < dest.mWidth * dest.mHeight; ++i) {
            const int l = Lightness(dest.GetPixels()[i]);
            inked += std::abs(l - Lightness(ink)) <= kNear;
            darker += l < Lightness(ink) - kNear;
            lighter += l > Lightness(paper) + kNear;
        }
        EXPECT_GT(inked, 100);
        EXPECT_EQ(darker, 0);
        EXPECT_EQ(lighter, 0);
    }
}

// The dialogues' buttons read on their paper as the messages do: dark letters, hovered or not,
// with nothing around them lighter than the paper.
TEST_F(HudLook, TheDialoguesButtonsAreDarkLettersOnThePaper) {
    constexpr int kNear = 40;
    // Darker than a middle grey.
    constexpr int kDarkInk = 3 * 128;
    // A letter's core: black letters and white ones differ there by nearly the whole range.
    constexpr int kCore = 3 * 220;
    constexpr int kCorePixels = 30;
    Plinth::Font* f = skin->font("root/button/normal/font");
    Plinth::MemoryImage& back = picture("root/message_screen/background");
    const uint32_t paper = back.GetPixels()[back.mHeight / 2 * back.mWidth + back.mWidth / 2];
    const std::string text =
        skin->text("root/buttons/ok/@label") + " " + skin->text("root/buttons/cancel/@label");
    const auto drawn = [&](const Plinth::Color& colour) {
        Plinth::MemoryImage dest;
        dest.Allocate(f->TextWidth(text) + 8, f->GetHeight() + 8);
        std::fill(dest.GetPixels(), dest.GetPixels() + dest.mWidth * dest.mHeight, paper);
        Plinth::Graphics g(&dest);
        g.SetFont(f);
        g.SetColor(colour);
        g.DrawText(text, 4, 4 + f->GetAscent());
        return std::vector<uint32_t>(dest.GetPixels(), dest.GetPixels() + dest.mWidth * dest.mHeight);
    };
    const std::vector<uint32_t> black = drawn(Plinth::Color(0, 0, 0)),
                                white = drawn(Plinth::Color(255, 255, 255));
    for (const std::string face : {"normal", "active"}) {
        SCOPED_TRACE(face);
        const std::vector<uint32_t> shown = drawn(skin->color("root/button/normal/" + face));
        int core = 0, light_core = 0, lighter = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            lighter += Lightness(shown[i]) > Lightness(paper) + kNear;
            if (Lightness(white[i]) - Lightness(black[i]) < kCore) continue;
            ++core;
            light_core += Lightness(shown[i]) >= kDarkInk;
        }
        EXPECT_GT(core, kCorePixels);
        EXPECT_EQ(light_core, 0) << "of " << core << " pixels of the letters";
        EXPECT_EQ(lighter, 0);
    }
}

// The bonus buttons' counts, which the panel draws black, read as the HUD's other numbers do: as
// tall as the gold count, in light letters.
TEST_F(HudLook, TheBonusCountIsALightNumberAsTallAsTheGoldCount) {
    const auto drawn = [](Plinth::Font* f, const Plinth::Color& colour, int& height, int& light) {
        const std::string digit = "8";
        Plinth::MemoryImage dest;
        dest.Allocate(f->TextWidth(digit) + 8, f->GetHeight() + 8);
        dest.ClearPixels();
        Plinth::Graphics g(&dest);
        g.SetFont(f);
        g.SetColor(colour);
        g.DrawText(digit, 4, 4 + f->GetAscent());
        int top = dest.mHeight, bottom = -1;
        light = 0;
        for (int y = 0; y < dest.mHeight; ++y)
            for (int x = 0; x < dest.mWidth; ++x) {
                const uint32_t p = dest.GetPixels()[y * dest.mWidth + x];
                if (Alpha(p) < kSeenAlpha) continue;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                light += Lightness(p) > kLightInk;
            }
        height = bottom - top + 1;
    };
    int count_height = 0, count_light = 0, gold_height = 0, gold_light = 0;
    drawn(skin->font("root/bonuses/select/font"), Plinth::Color(0, 0, 0), count_height, count_light);
    drawn(skin->font("root/fonts/game_stat"), skin->color("root/game_stat/gold_text"), gold_height,
          gold_light);
    EXPECT_GT(gold_light, 0);
    EXPECT_GT(count_light, 0);
    EXPECT_GE(count_height, gold_height);
}

// The map's view stops at the picture's edges: the edges are map, not a dark frame, which would
// show as a band along the window's edge. The outermost columns and rows are as light as those a
// little further in.
TEST_F(HudLook, TheMapPictureHasNoDarkFrame) {
    constexpr int kBand = 8;
    constexpr double kAsLight = 0.95;
    const std::string id = "root/global_map/bkg";
    Plinth::MemoryImage& map = picture(id);
    const auto mean = [&](int x0, int y0, int w, int h) {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) sum += Lightness(map.GetPixels()[y * map.mWidth + x]);
        return sum / (w * h);
    };
    const int w = map.mWidth, h = map.mHeight;
    EXPECT_GE(mean(0, 0, kBand, h), kAsLight * mean(3 * kBand, 0, kBand, h)) << "left";
    EXPECT_GE(mean(w - kBand, 0, kBand, h), kAsLight * mean(w - 4 * kBand, 0, kBand, h)) << "right";
    EXPECT_GE(mean(0, 0, w, kBand), kAsLight * mean(0, 3 * kBand, w, kBand)) << "top";
    EXPECT_GE(mean(0, h - kBand, w, kBand), kAsLight * mean(0, h - 4 * kBand, w, kBand)) << "bottom";
}

// The high scores' background has sky above and ground below a rolling line of hills: from one
// column to the next the line moves by a pixel at most, never in a step.
TEST_F(HudLook, TheHighScoresHorizonRollsWithoutSteps) {
    const std::string id = "root/highscores/background";
    Plinth::MemoryImage& back = picture(id);
    // The sky is blue, the ground green.
    const auto ground = [&](int x, int y) {
        const uint32_t p = back.GetPixels()[y * back.mWidth + x];
        return int((p >> 8) & 0xFF) > int(p & 0xFF);
    };
    int previous = -1;
    for (int x = 0; x < back.mWidth; ++x) {
        int y = 0;
        while (y < back.mHeight && !ground(x, y)) ++y;
        ASSERT_LT(y, back.mHeight) << "no ground in column " << x;
        if (previous >= 0) {
            EXPECT_LE(std::abs(y - previous), 1) << "column " << x;
        }
        previous = y;
    }
}

}  // namespace
}  // namespace contenttest
