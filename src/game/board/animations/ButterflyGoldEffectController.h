#pragma once
#include "game/board/animations/Controller.h"
#include "game/board/animations/FlyFlowersVisualizer.h"

namespace zelvo::kandrel {

// Flies a chained butterfly's gold along the skin's butterfly path, turned at random so that
// it stays in the window, to the bouquets' gold target.
class ButterflyGoldEffectController : public Controller, public FlyFlowersVisualizer {
public:
    // The path is the skin's "root/butterfly/butterfly_path".
    explicit ButterflyGoldEffectController(zelvo::plinth::Control* layer);

    void fly(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from, zelvo::plinth::Point to,
             zelvo::plinth::Point target_size, Completion completion);
    void update(float dt) override;
    void draw(Plinth::Graphics& graphics) override {
        draw_stars(graphics);
        draw_flights(graphics);
    }

private:
    zelvo::plinth::PositionsPath path_;
};

}  // namespace zelvo::kandrel
