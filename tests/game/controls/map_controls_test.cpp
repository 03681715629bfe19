/*
 * Drives a map location and a menu button through a skin that the fixture builds from two small
 * pictures, a font, a layout and texts. Pointer events go in through Pointer, whose result is what
 * the control's handler answered. Drawing goes into a memory image, where single pixels are
 * compared with what DrawnPixel gives for the same picture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/StaticText.h"
#include "framework/plinth/StringPushButton.h"
#include "framework/plinth/TextTooltip.h"
#include "game/controls/LocationControl.h"
#include "game/controls/MenuButton.h"
#include "hud_skin.h"
#include "pointer.h"

namespace {

using kandrel::test::HudSkin;
using kandrel::test::Pointer;
using zelvo::kandrel::LocationControl;
using zelvo::kandrel::MenuButton;
using zelvo::plinth::Control;
using zelvo::plinth::Point;

constexpr uint32_t kForest = 0xFF00AA00u;
constexpr uint32_t kMenuBack = 0xFF303030u;

using kandrel::test::DrawnPixel;

// The tooltip set on the control, whether it shows now or not.
std::string TooltipText(const Control& control) {
    // Naming Control:: calls the base version directly, so an override in the control's own class
    // cannot change the answer.
    auto tooltip = std::dynamic_pointer_cast<zelvo::plinth::TextTooltip>(control.Control::tooltip());
    return tooltip ? tooltip->text_control().spot().text() : "<none>";
}

class MapControlsTest : public ::testing::Test {
protected:
    // The key forest and the name loc_forest carry different texts, so a lookup by the wrong one
    // shows in the tooltip check.
    HudSkin skin{
        {{"root/places/forest_spot", 4, 3, kForest}, {"root/game/menu_button/menu_back", 5, 4, kMenuBack}},
        {"root/button/normal/font"},
        "<root><places><forest_spot position=\"50 60\"/></places>"
        "<game><menu_button position=\"700 10\" dimensions=\"60 20\"><menu position=\"30 2\"/>"
        "</menu_button></game></root>",
        "<root><locations><tooltips forest=\"Deep forest\" loc_forest=\"By name\"/></locations>"
        "<tooltips game_menu_button=\"The menu\"/><buttons><menu label=\"1234\"/></buttons></root>"};
};

TEST_F(MapControlsTest, ALocationShowsItsPictureOnlyWhileTheMouseIsOverIt) {
    Control map;
    map.set_size({200, 200});
    int clicks = 0;
    LocationControl location(map, "forest", "root/places/forest_spot", [&clicks] { ++clicks; });
    EXPECT_EQ(location.position(), (Point{50, 60}));
    EXPECT_EQ(location.size(), (Point{4, 3}));
    // The tooltip is the text of the map key, not of the location's name.
    auto tooltip = std::dynamic_pointer_cast<zelvo::plinth::TextTooltip>(location.tooltip());
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->text_control().spot().text(), "Deep forest");
    // Each call draws into a new 4 x 3 image, so nothing stays from an earlier draw. Pixel 5 is
    // column 1 of row 1.
    auto picture = [&location] {
        Plinth::MemoryImage target;
        target.Allocate(4, 3);
        Plinth::Graphics g(&target);
        location.draw(g);
        return target.GetPixels()[5];
    };
    EXPECT_EQ(picture(), 0u);
    Pointer pointer;
    EXPECT_TRUE(pointer.move_to(location, {51, 61}));
    EXPECT_TRUE(pointer.move_to(location, {52, 61}));  // handled while the cursor stays inside
    EXPECT_EQ(picture(), DrawnPixel("root/places/forest_spot"));
    EXPECT_FALSE(pointer.move_to(location, {10, 10}));
    EXPECT_EQ(picture(), 0u);

    // The corner (50, 60) counts as inside, as the later click there shows, so only the earlier
    // handler makes this one fail.
    EXPECT_FALSE(pointer.select_at(location, {50, 60}, &map));  // another control had it first
    EXPECT_FALSE(pointer.select_at(location, {10, 10}));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(pointer.select_at(location, {50, 60}));
    EXPECT_EQ(clicks, 1);

    // No move has been delivered since the one that left the picture.
    location.set_highlight(true);  // lit from the navigator
    EXPECT_EQ(picture(), DrawnPixel("root/places/forest_spot"));
}

TEST_F(MapControlsTest, TheMenuButtonIsCentredOnItsSkinPosition) {
    Control screen;
    MenuButton menu(screen, "root/game/menu_button");
    EXPECT_EQ(menu.position(), (Point{700, 10}));
    auto& button = menu.button();
    EXPECT_EQ(button.label(), "1234");
    // Four 3-pixel glyphs: 12 wide, moved left by half of it.
    EXPECT_EQ(button.position(), (Point{30 - button.size().x / 2, 2}));
    EXPECT_EQ(button.size().x, 12);
    EXPECT_EQ(TooltipText(button), "The menu");
    menu.set_label("12");
    EXPECT_EQ(button.label(), "12");

    Plinth::MemoryImage target;
    target.Allocate(60, 20);
    Plinth::Graphics g(&target);
    menu.draw(g);
    EXPECT_EQ(target.GetPixels()[0], DrawnPixel("root/game/menu_button/menu_back"));
    // Pixel 5 is the first column right of the back picture in row 0. The button starts lower, at
    // y 2, so its label stays clear of this pixel.
    EXPECT_EQ(target.GetPixels()[5], 0u);  // only the back picture's 5 x 4
}

}  // namespace
