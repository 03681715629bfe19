#pragma once
#include <list>
#include <memory>

#include "framework/plinth/Point.h"
#include "game/board/animations/Controller.h"

namespace Plinth {
class Graphics;
class Image;
}  // namespace Plinth

namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

// The floating score texts of a board: each rises 100 pixels in one second and goes. It runs
// for the level's life.
class FloatPointsController : public Controller {
public:
    // The control that draws the texts; null detaches it.
    void set_control(zelvo::plinth::Control* control) { control_ = control; }
    // The text's top-left corner starts at the point.
    void add(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point point);
    void update(float dt) override;
    void draw(Plinth::Graphics& graphics) const;
    size_t text_count() const { return texts_.size(); }

private:
    struct Text {
        std::shared_ptr<Plinth::Image> image;
        float progress, rate;
        float start_x, start_y;
        float offset_x, offset_y;
        float x, y;
    };

    zelvo::plinth::Control* control_ = nullptr;
    std::list<Text> texts_;
};

}  // namespace zelvo::kandrel
