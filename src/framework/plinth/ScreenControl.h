#pragma once
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Control.h"

namespace Plinth {
class Image;
class MemoryImage;
}

namespace zelvo::plinth {

class BasicScreen;

// The root control of every basic screen: draws the screen's background, lets the screen draw,
// and turns Enter and Escape into the screen's hooks while it is on top.
class ScreenControl : public Control {
public:
    static constexpr int kEnterKey = 13;
    static constexpr int kEscapeKey = 27;

    ScreenControl(const std::string& skin_path, BasicScreen* screen);
    ~ScreenControl() override;

    EventResult accepts(events::Event&) override { return true; }
    EventResult handle(events::Event& event) override;
    void draw(Plinth::Graphics& g) override;

    // Centred on the framework's screen size when true.
    void set_centered(bool centered);
    Plinth::Image* background() const;

private:
    BasicScreen* screen_;
    bool centered_ = false;
    std::shared_ptr<Plinth::MemoryImage> background_file_;
    Plinth::SharedImageHandle background_resource_;
};

}  // namespace zelvo::plinth
