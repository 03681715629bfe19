// What the pack's skin places is seen and reached: numbers inside their controls, click areas
// that hold what they draw, boxes that hold their rows and buttons, balloons beside the board,
// effects that end. Measured with the pack's own fonts and pictures, the way the controls place
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/StaticImage.h"
#include "framework/plinth/Tooltip.h"
#include "framework/plinth/XmlDocument.h"
#include "pack.h"

namespace contenttest {
namespace {

using zelvo::plinth::Point;

constexpr int kFitWindowWidth = 800;
constexpr int kFitWindowHeight = 600;

struct FitBox {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool holds(const FitBox& o) const {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    bool meets(const FitBox& o) const {
        return o.x < right() && x < o.right() && o.y < bottom() && y < o.bottom();
    }
};

std::ostream& operator<<(std::ostream& out, const FitBox& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

const FitBox kWindow{0, 0, kFitWindowWidth, kFitWindowHeight};

class PackFit : public PackSkin {
protected:
    void SetUp() override {
        PackSkin::SetUp();
        ASSERT_NO_THROW(skin->load_resources("Loading")) << resources.ErrorText();
        ASSERT_NO_THROW(skin->load_resources("Common")) << resources.ErrorText();
    }

    FitBox box(const std::string& key) const {
        const Point at = skin->position(key);
        const Point size = skin->dimensions(key);
        return {at.x, at.y, size.x, size.y};
    }
    Point image_size(const std::string& id) const {
        const Plinth::MemoryImage* image = skin->image(id).GetImage();
        return image ? Point{image->mWidth, image->mHeight} : Point{0, 0};
    }
    int width(const std::string& font, const std::string& text) const {
        return skin->font(font)->TextWidth(text);
    }
    int height(const std::string& font) const { return skin->font(font)->GetHeight(); }
    // A text whose top edge is at the point and which is centred on its x.
    FitBox centred_text(const std::string& font, const std::string& text, Point at) const {
        const int w = width(font, text);
        return {at.x - w / 2, at.y, w, height(font)};
    }
};

// The HUD's numbers stand inside their controls with their widest values: the top edge of the
// text at the skin's y, centred on its x.
TEST_F(PackFit, EveryHudNumberStandsInsideItsControl) {
    const struct {
        std::string control, text, font, widest;
        bool offset;
    } cases[] = {
        {"root/lives_control", "/lives_text", "root/lives_control/font", "99", false},
        {"root/dead_limit_control", "/numbers", "root/dead_limit_control/font", "10", false},
        {"root/game_stat", "/gold_text", "root/fonts/game_stat", "99999", false},
        {"root/game_stat", "/points_text", "root/fonts/game_stat", "999999", false},
        {"root/global_map/map_navigator", "/gold_text", "root/fonts/game_stat", "99999", false},
        {"root/global_map/map_navigator", "/points_text", "root/fonts/game_stat", "999999", false},
        // The survival clock at its start.
        {"root/time", "", "root/time/font", "1:30", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control + c.text);
        const FitBox control = box(c.control);
        EXPECT_TRUE(kWindow.holds(control)) << control;
        const Point at = c.offset ? skin->offset(c.control) : skin->position(c.control + c.text);
        const FitBox text = centred_text(c.font, c.widest, at);
        EXPECT_TRUE((FitBox{0, 0, control.w, control.h}.holds(text))) << text << " in " << control;
    }
}

// A bonus button takes clicks on its whole picture, and the count, centred in that area, stands
// beside the picture where it can be read; the button is as large as its area, so nothing of it
// is cut.
TEST_F(PackFit, EveryBonusButtonIsClickableOnItsPictureWithItsCountBesideIt) {
    const std::string panel_key = "root/select_bonus_control";
    const FitBox panel = box(panel_key);
    EXPECT_TRUE(kWindow.holds(panel)) << panel;
    const std::string font = "root/bonuses/select/font";
    for (const std::string bonus : {"cut", "heal_all", "heal_all_ill"}) {
        const Point picture = image_size("root/bonuses/select/" + bonus);
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(bonus + " on b" + std::to_string(n));
            const std::string key = panel_key + "/b" + std::to_string(n);
            const FitBox button = box(key);
            const FitBox target = box(key + "/target");
            ASSERT_GT(target.w, 0);
            ASSERT_GT(target.h, 0);
            EXPECT_TRUE((FitBox{0, 0, panel.w, panel.h}.holds(target))) << target;
            const FitBox drawn{button.x, button.y, picture.x, picture.y};
            EXPECT_TRUE(target.holds(drawn)) << drawn << " outside the click area " << target;
            EXPECT_TRUE(button.holds(target)) << target << " outside the button " << button;
            const int w = width(font, "12");
            const FitBox count{target.x + (target.w - w) / 2, target.y + (target.h - height(font)) / 2, w,
                               height(font)};
            EXPECT_TRUE(target.holds(count)) << count;
            EXPECT_FALSE(count.meets(drawn)) << "the count " << count << " on the picture " << drawn;
        }
    }
}

// A trail star is gone once its play time has passed: the flights remove a star whose animation
// has stopped.
TEST_F(PackFit, EveryTrailStarStopsAfterItsPlayTime) {
    for (const std::string trail : {"root/gather_effect/t", "root/gold_star/t"}) {
        for (int look = 0; look < 4; ++look) {
            const std::string key = trail + std::to_string(look);
            SCOPED_TRACE(key);
            const float play_time = skin->get_float(key, "play_time");
            ASSERT_GT(play_time, 0.0f);
            zelvo::plinth::AnimationSpot star;
            zelvo::plinth::setup_animation_spot(star, key);
            star.play();
            star.update(play_time * 0.5f);
            EXPECT_TRUE(star.is_playing());
            star.update(play_time * 0.5f + 0.05f);
            EXPECT_FALSE(star.is_playing());
        }
    }
}

// The navigator draws its bar whole at its top-left corner: one picture no larger than the
// navigator. Its strip holds a point for every location of the adventure, each scaled to the
// strip's height, inside the window.
TEST_F(PackFit, TheMapNavigatorDrawsOneBarAndHasRoomForEveryLocation) {
    const std::string key = "root/global_map/map_navigator";
    const auto& bar = *resources.Images().at(key + "/bar");
    EXPECT_TRUE(!bar.mAttributes.count("rows") || bar.mAttributes.at("rows") == "1");
    const FitBox navigator = box(key);
    EXPECT_TRUE(kWindow.holds(navigator)) << navigator;
    const Point bar_size = image_size(key + "/bar");
    EXPECT_LE(bar_size.x, navigator.w);
    EXPECT_LE(bar_size.y, navigator.h);

    const FitBox strip = box(key + "/locations");
    EXPECT_TRUE((FitBox{0, 0, navigator.w, navigator.h}.holds(strip))) << strip;
    int points = 0;
    for (const auto& [id, res] : resources.Images()) {
        const std::string prefix = "root/global_map/locations/";
        if (id.rfind(prefix, 0) != 0 || id.find('/', prefix.size()) != std::string::npos) continue;
        const Point size = image_size(id);
        points += size.y > strip.h ? static_cast<int>(static_cast<double>(strip.h) / size.y * size.x + 0.5)
                                   : size.x;
    }
    EXPECT_LE(points, strip.w);
    // Neither the texts' tooltip areas nor the strip run into each other.
    EXPECT_FALSE(box(key + "/points_tooltip_area").meets(strip));
    EXPECT_FALSE(box(key + "/gold_tooltip_area").meets(strip));
}

// Sparkles rise from a location's centre at 100 pixels a second while they play: they stay over
// the location's picture, which is where the pointer lights it.
TEST_F(PackFit, MapSparklesStayOverTheLocationTheyShow) {
    constexpr float kRiseSpeed = 100.0f;
    int shortest = kFitWindowHeight;
    for (const auto& [id, res] : resources.Images()) {
        const std::string prefix = "root/global_map/locations/";
        if (id.rfind(prefix, 0) == 0 && id.find('/', prefix.size()) == std::string::npos)
            shortest = std::min(shortest, image_size(id).y);
    }
    for (int look = 0; look < 4; ++look) {
        const std::string key = "root/highlight_location/t" + std::to_string(look);
        EXPECT_FALSE(skin->get_bool(key, "loop")) << key;
        EXPECT_LE(skin->get_float(key, "play_time") * kRiseSpeed, shortest / 2.0f) << key;
    }
}

// A result box holds its headers, every row of its table and its OK, centred, below the table.
TEST_F(PackFit, EveryResultBoxHoldsItsRowsAboveItsCentredOk) {
    const struct {
        std::string prefix;
        int rows;
        std::vector<std::string> headers;
    } cases[] = {
        {"root/level_stat", 7, {"/header"}},
        {"root/level_failed", 7, {"/header_1", "/header_2"}},
        {"root/game_over", 9, {"/header"}},
        {"root/adventure_complete_screen", 9, {"/header_1", "/header_2"}},
    };
    const std::string button_font = "root/button/normal/font";
    const int ok_width = width(button_font, skin->text("root/buttons/ok/@label"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const FitBox dialog = box(c.prefix);
        EXPECT_TRUE(kWindow.holds(dialog)) << dialog;
        const FitBox inside{0, 0, dialog.w, dialog.h};
        const Point table_at = skin->position(c.prefix + "/table");
        const FitBox table{table_at.x, table_at.y,
                           skin->get_int(c.prefix + "/table/col_0", "width") +
                               skin->get_int(c.prefix + "/table/col_1", "width"),
                           c.rows * skin->get_int(c.prefix + "/table/row", "height")};
        EXPECT_TRUE(inside.holds(table)) << table;
        for (const std::string& header : c.headers) {
            const FitBox text =
                centred_text("root/fonts/headers", "Level complete", skin->position(c.prefix + header));
            EXPECT_TRUE(inside.holds(text)) << header << " " << text;
            EXPECT_LE(text.bottom(), table.y) << header;
        }
        const Point ok_at = skin->position(c.prefix + "/ok");
        const FitBox ok{ok_at.x, ok_at.y, ok_width, height(button_font)};
        EXPECT_TRUE(inside.holds(ok)) << ok;
        EXPECT_GE(ok.y, table.bottom());
        EXPECT_NEAR(ok.x + ok.w / 2.0, dialog.w / 2.0, 1.0);
    }
}

// The buttons of a dialog stand apart and clear of its border; their skin x is their centre.
TEST_F(PackFit, DialogButtonsStandApartAndClearOfTheirBorder) {
    constexpr int kGap = 16;
    const struct {
        std::string prefix;
        std::vector<std::pair<std::string, std::string>> buttons;  // skin key, label key
    } cases[] = {
        {"root/menu_exit", {{"/exit", "exit_menu"}, {"/logoff", "logoff"}, {"/cancel", "cancel"}}},
        {"root/new_or_continue_game",
         {{"/new_game", "new_game"}, {"/continue_game", "continue_game"}, {"/return", "return"}}},
        {"root/select_user", {{"/new", "new_user"}, {"/delete", "delete"}, {"/ok", "ok"}}},
        {"root/message_screen", {{"/yes", "yes"}, {"/no", "no"}}},
    };
    const std::string font = "root/button/normal/font";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const FitBox dialog = box(c.prefix);
        EXPECT_TRUE(kWindow.holds(dialog)) << dialog;
        const FitBox clear{kGap, kGap, dialog.w - 2 * kGap, dialog.h - 2 * kGap};
        std::vector<FitBox> placed;
        for (const auto& [key, label] : c.buttons) {
            const FitBox text = centred_text(font, skin->text("root/buttons/" + label + "/@label"),
                                             skin->position(c.prefix + key));
            EXPECT_TRUE(clear.holds(text)) << key << " " << text;
            for (const FitBox& other : placed)
                EXPECT_FALSE((FitBox{text.x - kGap, text.y, text.w + 2 * kGap, text.h}.meets(other))) << key;
            placed.push_back(text);
        }
    }
}

// The map's hint balloons open up and to the left of their anchors: neither covers the shop
// button that the new-bonus hint speaks of.
TEST_F(PackFit, TheMapsHintBalloonsLeaveTheShopButtonFree) {
    const FitBox shop = box("root/global_map/shop");
    const int padding = skin->get_int("root/tooltips/baloon/padding", "left");
    for (const std::string hint : {"locations_hint_baloon", "new_bonus_hint_baloon"}) {
        const Point anchor = skin->position("root/global_map/" + hint);
        // The balloon's lower right corner.
        const Point corner{anchor.x + padding, anchor.y};
        EXPECT_TRUE(corner.x <= shop.x || corner.y <= shop.y) << hint;
        EXPECT_TRUE(kWindow.holds(FitBox{0, 0, corner.x, corner.y})) << hint;
    }
}

// A buyer's order balloon opens left of the buyer's place: narrow enough to end beside the board
// of every level with buyers, and with a text in the pack.
TEST_F(PackFit, TheOrderBalloonFitsBesideEveryBoardWithBuyers) {
    const std::string text = skin->text("root/tooltips/@bouquet_order");
    ASSERT_FALSE(text.empty());
    const std::string font = "root/buyers/font";
    auto content = std::make_shared<zelvo::plinth::StaticImage>(nullptr);
    Plinth::MemoryImage picture;
    picture.Allocate(width(font, text), height(font));
    content->set_image(&picture);
    const zelvo::plinth::Tooltip balloon("root/tooltips/buyer_baloon", content);

    const zelvo::plinth::xml::Document levels(InPack("xml/levels.xml"));
    const std::shared_ptr<zelvo::plinth::xml::Node> root = levels.find("root");
    ASSERT_NE(root, nullptr);
    const auto* boards = Child(*root, "boards");
    ASSERT_NE(boards, nullptr);
    int board_right = 0;
    const std::function<void(const zelvo::plinth::xml::Node&)> visit =
        [&](const zelvo::plinth::xml::Node& node) {
            if (node.name == "level" && Has(node, "combs") && std::stoi(Attr(node, "combs")) > 0) {
                const auto* board = Child(*boards, Attr(node, "board"));
                ASSERT_NE(board, nullptr) << Attr(node, "board");
                const std::vector<int> at = Numbers(Attr(*board, "position"));
                const std::vector<int> size = Numbers(Attr(*board, "dimensions"));
                board_right = std::max(board_right, at[0] + size[0]);
            }
            for (const auto& child : node.children) visit(*child);
        };
    visit(*root);
    ASSERT_GT(board_right, 0);
    const Point roll = skin->position("root/bouquets");
    for (int place = 1; place <= 3; ++place) {
        const Point at = skin->position("root/bouquets/buyer_" + std::to_string(place));
        const int left = roll.x + at.x + balloon.border_top() / 2 - balloon.size().x;
        EXPECT_GE(left, board_right) << "place " << place;
    }
}

// Dark text on the dialogs' paper (the texts whose colour the skin gives) is drawn without a dark
// outline; the player list marks its selection with a light bar under dark names.
TEST_F(PackFit, DarkBodyTextIsDrawnPlainAndTheListSelectionIsLight) {
    const Plinth::Color ink(90, 60, 40);
    for (const std::string font :
         {"root/message_screen/font", "root/start_location/font", "root/select_user/list_box/font",
          "root/new_user/edit/font", "root/tooltips/baloon/font", "root/tooltips/tooltip/font",
          "root/shop_screen/bonuses/font"}) {
        SCOPED_TRACE(font);
        Plinth::Font* f = skin->font(font);
        Plinth::MemoryImage dest;
        dest.Allocate(f->TextWidth("Grandma's garden") + 8, f->GetHeight() + 8);
        Plinth::Graphics g(&dest);
        g.SetFont(f);
        g.SetColor(ink);
        g.DrawText("Grandma's garden", 4, 4 + f->GetAscent());
        int inked = 0, darker = 0;
        const uint32_t* px = dest.GetPixels();
        for (int i = 0; i < dest.mWidth * dest.mHeight; ++i) {
            if ((px[i] >> 24) < 128) continue;
            ++inked;
            const int r = (px[i] >> 16) & 0xFF, gr = (px[i] >> 8) & 0xFF, b = px[i] & 0xFF;
            if (r + gr + b < (90 + 60 + 40) / 2) ++darker;
        }
        EXPECT_GT(inked, 30);
        EXPECT_EQ(darker, 0);
    }
    const auto lightness = [](const Plinth::Color& c) { return c.mRed + c.mGreen + c.mBlue; };
    const std::string list = "root/select_user/list_box";
    for (const std::string key : {"/text", "/select", "/select_text"})
        ASSERT_TRUE(skin->has_attribute(list + key, "color")) << key;
    EXPECT_GT(lightness(skin->color(list + "/select")), 3 * 200);
    EXPECT_LT(lightness(skin->color(list + "/select_text")), 3 * 100);
    EXPECT_LT(lightness(skin->color(list + "/text")), 3 * 100);
}

}  // namespace
}  // namespace contenttest
