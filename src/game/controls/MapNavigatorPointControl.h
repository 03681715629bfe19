#pragma once
#include <functional>
#include <memory>
#include <string>

#include "game/controls/MapNavigatorControl.h"

namespace Plinth {
class Image;
}

namespace zelvo::kandrel {

// One location's small picture in the navigator: hovering it flies the map to the location and
// lights the location up; a click opens it.
class MapNavigatorControl::PointControl : public zelvo::plinth::Control {
public:
    PointControl(zelvo::plinth::Control& navigator, const std::string& location, const std::string& map_key,
                 zelvo::plinth::Point map_point, MapFlight* flight, ClickAction click_action,
                 std::function<void()> highlight_on, std::function<void()> highlight_off);
    ~PointControl() override;

    Plinth::Image* image() const { return image_; }

    std::shared_ptr<zelvo::plinth::Control> tooltip() const override;
    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override;
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override;
    void draw(Plinth::Graphics& g) override;

private:
    MapFlight* flight_;
    ClickAction click_action_;
    std::function<void()> highlight_on_;
    std::function<void()> highlight_off_;
    std::string location_;
    std::string map_key_;
    zelvo::plinth::Point map_point_;
    Plinth::Image* image_;
    bool hovered_ = false;
};

}  // namespace zelvo::kandrel
