/*
 * Draws a bar with a row of location pictures and two numbers over it. add_point() creates a child
 * control for a location, hands it the shared flight and click action, and then lays out the whole
 * row again. The children handle hovering and clicks themselves, while this control draws the bar
 * and the numbers. The statistics are read anew at each draw, so no one has to report a change of
 * points or gold.
 */
#include "game/controls/MapNavigatorControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ImageSize.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/controls/MapNavigatorPointControl.h"

namespace zelvo::kandrel {

// The flight may be null, since the points test it before use, but stat is dereferenced here and
// must point to statistics that outlive the control.
MapNavigatorControl::MapNavigatorControl(const std::string& skin_prefix, MapFlight* flight,
                                         ClickAction click_action, GameStat* stat)
    : Control(skin_prefix),
      flight_(flight),
      click_action_(std::move(click_action)),
      bar_(zelvo::plinth::skin()->image(skin_prefix + "/bar")),
      strip_position_(zelvo::plinth::skin()->position(skin_prefix + "/locations")),
      strip_size_(zelvo::plinth::skin()->dimensions(skin_prefix + "/locations")),
      numbers_(*this, skin_prefix, *stat) {}

MapNavigatorControl::~MapNavigatorControl() = default;

void MapNavigatorControl::add_point(const std::string& location, const std::string& map_key,
                                    zelvo::plinth::Point map_point, std::function<void()> highlight_on,
                                    std::function<void()> highlight_off) {
    points_[location] =
        std::make_shared<PointControl>(*this, location, map_key, map_point, flight_, click_action_,
                                       std::move(highlight_on), std::move(highlight_off));
    // All points are placed again because the map is sorted by name, and a new name can land
    // before existing ones.
    layout_points();
}

MapNavigatorControl::PointControl* MapNavigatorControl::point(const std::string& location) const {
    const auto found = points_.find(location);
    return found == points_.end() ? nullptr : found->second.get();
}

void MapNavigatorControl::layout_points() {
    int x = strip_position_.x;
    const int strip_height = strip_size_.y;
    for (const auto& [location, point] : points_) {
        // Sizes start from the picture and not from the control's current size, so repeated
        // layouts don't pile up rounding.
        const auto [w, h] = zelvo::plinth::image_size(point->image());
        zelvo::plinth::Point size{w, h};
        if (strip_height < h) {
            // Scaled down to the strip's height, keeping the picture's aspect.
            const double ratio = static_cast<double>(strip_height) / h;
            // For a strip 50 high, a 120 by 80 picture has the ratio 0.625 and becomes 75 by 50;
            // the next one starts 75 further right.
            size = {static_cast<int>(ratio * w + 0.5), static_cast<int>(h * ratio + 0.5)};
        }
        point->set_size(size);
        // Smaller pictures keep their size and are centred vertically: one 30 high in a strip of
        // 50 sits 10 down.
        point->set_position({x, strip_position_.y + (strip_height - size.y) / 2});
        x += size.x;
    }
}

void MapNavigatorControl::draw(Plinth::Graphics& g) {
    numbers_.refresh();
    if (Plinth::MemoryImage* bar = bar_.GetImage()) g.DrawImageAt(bar, 0, 0);
    numbers_.draw_gold(g);
    numbers_.draw_points(g);
}

}  // namespace zelvo::kandrel
