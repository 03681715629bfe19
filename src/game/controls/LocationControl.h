#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/plinth/Control.h"

namespace Plinth {
class Image;
}

namespace zelvo::kandrel {

// One open location on the adventure map: its picture shows while the mouse is over it or the
// navigator lights it, and a click opens it.
class LocationControl : public zelvo::plinth::Control {
public:
    LocationControl(zelvo::plinth::Control& parent, const std::string& map_key, const std::string& skin_key,
                    std::function<void()> click_action);
    ~LocationControl() override;

    void set_highlight(bool on);
    bool is_highlighted() const { return highlighted_; }
    const std::string& map_key() const { return map_key_; }

    std::shared_ptr<zelvo::plinth::Control> tooltip() const override;
    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override;
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override;
    void draw(Plinth::Graphics& g) override;

private:
    std::function<void()> click_action_;
    Plinth::Image* image_;
    std::string map_key_;
    bool hovered_ = false;
    bool highlighted_ = false;
};

// The tooltip of a location, on the map and in the navigator: the text of its map key.
std::shared_ptr<zelvo::plinth::Control> location_tooltip(const std::string& map_key);

}  // namespace zelvo::kandrel
