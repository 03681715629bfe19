/*
 * Checks how the map's navigator lines up its points, how they answer the pointer and when its
 * numbers are rebuilt. The navigator reports through the flight and the callbacks it was given,
 * and the fixture records these in targets, opened and lit, so a test sends an event and then
 * reads the records. For the numbers, a test changes the game's stat and draws before it reads the
 * text and tooltip.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/StaticText.h"
#include "framework/plinth/TextTooltip.h"
#include "game/controls/MapNavigatorControl.h"
#include "game/controls/MapNavigatorPointControl.h"
#include "game/controls/MapFlight.h"
#include "game/levels/LevelKinds.h"
#include "game/session/Game.h"
#include "hud_skin.h"
#include "pointer.h"

namespace {

using kandrel::test::HudSkin;
using kandrel::test::Pointer;
using zelvo::kandrel::MapNavigatorControl;
using zelvo::plinth::Control;
using zelvo::plinth::Point;

// Keeps the targets in order and moves nothing, so a repeated flight would show as a second entry.
class RecordedFlight : public zelvo::kandrel::MapFlight {
public:
    void fly_to(Point point) override { targets.push_back(point); }
    std::vector<Point> targets;
};

std::string TooltipText(const Control& control) {
    auto tooltip = std::dynamic_pointer_cast<zelvo::plinth::TextTooltip>(control.tooltip());
    return tooltip ? tooltip->text_control().spot().text() : "<none>";
}

class MapNavigatorTest : public ::testing::Test {
protected:
    HudSkin skin{{{"root/map/bar", 8, 4, 0xFF404040u},
                  {"root/global_map/locations/forest", 40, 80, 0xFF00AA00u},
                  {"root/global_map/locations/lake", 30, 20, 0xFF0000AAu},
                  {"root/global_map/locations/hill", 12, 40, 0xFF888800u}},
                 {"root/fonts/game_stat"},
                 "<root><map position=\"0 500\" dimensions=\"800 100\"><locations position=\"10 20\" "
                 "dimensions=\"300 40\"/><points_text position=\"600 10\"/><gold_text position=\"700 10\"/>"
                 "<points_tooltip_area position=\"560 0\" dimensions=\"80 30\"/>"
                 "<gold_tooltip_area position=\"660 0\" dimensions=\"80 30\"/></map></root>",
                 "<root><locations><tooltips forest=\"Deep forest\" loc_forest=\"By name\"/></locations>"
                 "<tooltips points_hint=\"P%points%\" gold_hint=\"G%gold%\"/></root>"};
    zelvo::kandrel::Game game{"", "adventure", nullptr, zelvo::kandrel::level_kinds()};
    RecordedFlight flight;
    std::vector<std::string> opened;
    std::string lit;
    // Members are built in the order written, and the navigator takes the addresses of flight and
    // the game's stat, so these must stay above it. Destruction runs the other way, so the
    // navigator goes before them and before the records its callbacks write to.
    MapNavigatorControl navigator{"root/map", &flight,
                                  [this](const std::string& location) { opened.push_back(location); },
                                  &game.stat()};
    Pointer pointer;

    void AddPoints() {
        // Not in name order on purpose.
        for (const char* name : {"lake", "forest", "hill"}) {
            // This string lives for one pass of the loop only, so the callbacks below capture it
            // by copy. The target's x is ten times the code of the name's first letter: 'f' is
            // 102, which gives 1020.
            const std::string location = std::string("loc_") + name;
            navigator.add_point(
                location, name, {name[0] * 10, 7}, [this, location] { lit += "+" + location + " "; },
                [this, location] { lit += "-" + location + " "; });
        }
    }
};

TEST_F(MapNavigatorTest, PointsLineUpByNameScaledDownToTheStrip) {
    AddPoints();
    struct Case {
        const char* location;
        Point position, size;
    };
    // Widths add up without gaps from x 10: the halved forest is 20 wide, so the hill starts at
    // 30, and its 12 puts the lake at 42. The lake's y is 20 + (40 - 20) / 2 = 30.
    const Case cases[] = {
        {"loc_forest", {10, 20}, {20, 40}},  // 80 high in a 40-pixel strip: halved
        {"loc_hill", {30, 20}, {12, 40}},    // as high as the strip
        {"loc_lake", {42, 30}, {30, 20}},    // lower: kept, centred
    };
    for (const Case& c : cases) {
        auto* point = navigator.point(c.location);
        ASSERT_NE(point, nullptr) << c.location;
        EXPECT_EQ(point->position(), c.position) << c.location;
        EXPECT_EQ(point->size(), c.size) << c.location;
    }
    // A point added again replaces the first and the strip closes up behind it.
    navigator.add_point("loc_forest", "lake", {0, 0}, nullptr, nullptr);
    EXPECT_EQ(navigator.point("loc_forest")->size(), (Point{30, 20}));
    // The forest's place now holds a picture 30 wide instead of 20, so the hill moves from 30 to
    // 40.
    EXPECT_EQ(navigator.point("loc_hill")->position(), (Point{40, 20}));
    EXPECT_EQ(navigator.point("loc_nowhere"), nullptr);
}

TEST_F(MapNavigatorTest, HoveringAPointFliesOnceAndLightsTheLocation) {
    AddPoints();
    Control& forest = *navigator.point("loc_forest");
    // Pointer positions count from the screen's corner: the map at (0, 500) and the strip at (10,
    // 20) in it put the 20 x 40 forest at (10, 520).
    EXPECT_TRUE(pointer.move_to(forest, {15, 525}));
    EXPECT_FALSE(pointer.move_to(forest, {16, 530}));  // still inside: no new flight
    EXPECT_EQ(flight.targets, (std::vector<Point>{{1020, 7}}));
    EXPECT_EQ(lit, "+loc_forest ");
    EXPECT_FALSE(pointer.move_to(forest, {200, 100}));
    EXPECT_EQ(lit, "+loc_forest -loc_forest ");
    // A further move outside adds no second "-", as the light goes out once, on leaving.
    EXPECT_FALSE(pointer.move_to(forest, {201, 100}));
    EXPECT_EQ(lit, "+loc_forest -loc_forest ");
    EXPECT_FALSE(pointer.select_at(forest, {200, 100}));
    EXPECT_TRUE(pointer.select_at(forest, {15, 525}));
    EXPECT_EQ(opened, (std::vector<std::string>{"loc_forest"}));
    // The tooltip is the text of the map key, not of the location's name.
    EXPECT_EQ(TooltipText(forest), "Deep forest");
}

TEST_F(MapNavigatorTest, NumbersAreBuiltAtTheFirstDrawAndOnChangesOnly) {
    game.stat().add_points(42);
    Plinth::MemoryImage target;
    target.Allocate(800, 100);
    Plinth::Graphics g(&target);
    // The stat already holds 42, yet there is no tooltip before the first draw.
    EXPECT_EQ(TooltipText(navigator.numbers().points_tooltip_area()), "<none>");
    navigator.draw(g);
    const int width = navigator.numbers().points_text().size().x;
    EXPECT_EQ(width, 26);  // "42" in 3-pixel glyphs and the text cache's 10 pixels on either side
    EXPECT_EQ(navigator.numbers().points_text().position(), (Point{600 - width / 2, 10}));
    EXPECT_EQ(TooltipText(navigator.numbers().points_tooltip_area()), "P42");
    // Holding this pointer keeps the old tooltip alive, so a rebuilt one could not get the same
    // address and pass for it.
    const auto points_tip = navigator.numbers().points_tooltip_area().tooltip();
    navigator.draw(g);
    EXPECT_EQ(navigator.numbers().points_tooltip_area().tooltip(), points_tip);
    game.stat().add_points(1);
    navigator.draw(g);
    EXPECT_EQ(TooltipText(navigator.numbers().points_tooltip_area()), "P43");
}

}  // namespace
