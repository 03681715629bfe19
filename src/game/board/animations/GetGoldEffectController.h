#pragma once
#include "game/board/animations/Controller.h"
#include "game/board/animations/FlyFlowersVisualizer.h"

namespace zelvo::kandrel {

// Flies each coin a buyer pays along the skin's gold path, turned and shrunk at random, to the
// gold counter.
class GetGoldEffectController : public Controller, public FlyFlowersVisualizer {
public:
    // The path is the skin's "root/buyers/gold_path".
    explicit GetGoldEffectController(zelvo::plinth::Control* layer);

    // The coin waits `delay` seconds before it moves.
    void fly(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from, zelvo::plinth::Point to,
             zelvo::plinth::Point target_size, float delay, Completion completion);
    void update(float dt) override;
    void draw(Plinth::Graphics& graphics) override {
        draw_stars(graphics);
        draw_flights(graphics);
    }

private:
    zelvo::plinth::PositionsPath path_;
};

}  // namespace zelvo::kandrel
