/*
 * Turns cursor events over one navigator picture into calls on the outside world. Entering starts
 * a map flight and runs the highlight-on callback, leaving runs the highlight-off callback, and a
 * press passes the location's name to the click action. The hovered_ flag makes these fire once
 * per entry or exit instead of on each move. The control doesn't know the highlighted object; it
 * reaches it through the two callbacks alone. Its final size and position come from the
 * navigator's layout.
 */
#include "game/controls/MapNavigatorPointControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/ImageSize.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/controls/LocationControl.h"
#include "game/controls/MapFlight.h"

namespace zelvo::kandrel {

MapNavigatorControl::PointControl::PointControl(zelvo::plinth::Control& navigator,
                                                const std::string& location, const std::string& map_key,
                                                zelvo::plinth::Point map_point, MapFlight* flight,
                                                ClickAction click_action, std::function<void()> highlight_on,
                                                std::function<void()> highlight_off)
    : Control(navigator, ""),
      flight_(flight),
      click_action_(std::move(click_action)),
      highlight_on_(std::move(highlight_on)),
      highlight_off_(std::move(highlight_off)),
      location_(location),
      map_key_(map_key),
      map_point_(map_point),
      image_(zelvo::plinth::skin()->image("root/global_map/locations/" + map_key).GetImage()) {
    // This is the picture's natural size; the navigator's layout_points() replaces it with one
    // that fits the strip.
    set_size(zelvo::plinth::image_size(image_));
    set_hand_cursor(true);
}

MapNavigatorControl::PointControl::~PointControl() = default;

std::shared_ptr<zelvo::plinth::Control> MapNavigatorControl::PointControl::tooltip() const {
    // The same function serves the location on the map, so both show the same text for a map key.
    return location_tooltip(map_key_);
}

zelvo::plinth::EventResult MapNavigatorControl::PointControl::accepts(zelvo::plinth::events::Event& event) {
    return dynamic_cast<zelvo::plinth::events::CursorEvent*>(&event) != nullptr;
}

zelvo::plinth::EventResult MapNavigatorControl::PointControl::handle(zelvo::plinth::events::Event& event) {
    // Events that already have a handler are ignored before the hover test, so they neither start
    // a flight nor change the highlight.
    if (event.handler()) return false;
    bool handled = false;
    if (const auto* move = dynamic_cast<const zelvo::plinth::PositionEvent*>(&event)) {
        const bool inside = contains(move->position());
        if (inside && !hovered_) {
            // Only entering flies the map; staying inside leaves the moves to others.
            hovered_ = true;
            if (flight_) flight_->fly_to(map_point_);
            if (highlight_on_) highlight_on_();
            invalidate();
            handled = true;
        } else if (!inside && hovered_) {
            // Leaving undoes the highlight but doesn't stop the flight, and the move is reported
            // as unhandled.
            hovered_ = false;
            if (highlight_off_) highlight_off_();
            invalidate();
        }
    }
    // This is a separate test and not an else branch, so an event that matched both types would
    // update the hover state and then click.
    if (const auto* press = dynamic_cast<const zelvo::plinth::SelectPressEvent*>(&event)) {
        if (contains(press->position())) {
            if (click_action_) click_action_(location_);
            handled = true;
        }
    }
    return handled;
}

void MapNavigatorControl::PointControl::draw(Plinth::Graphics& g) {
    // The picture is stretched to the current size because layout_points() may have scaled the
    // control below the picture's own size.
    g.DrawImageStretched(image_, 0, 0, size().x, size().y);
}

}  // namespace zelvo::kandrel
