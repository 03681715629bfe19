#pragma once
#include "game/board/animations/Controller.h"
#include "game/board/animations/FlyFlowersVisualizer.h"

namespace zelvo::kandrel {

// Flies the picture of a removed special cell in a straight line to the level's progress
// counter at 800 pixels a second, leaving a trail of stars.
class GatherEffectController : public Controller, public FlyFlowersVisualizer {
public:
    explicit GatherEffectController(zelvo::plinth::Control* layer) : FlyFlowersVisualizer(layer) {}

    void fly(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from, zelvo::plinth::Point to,
             zelvo::plinth::Point target_size, Completion completion);
    // Drops every flight without landing it.
    void clear();
    bool is_idle() const { return flights_.empty(); }
    void update(float dt) override;
    void draw(Plinth::Graphics& graphics) override {
        draw_stars(graphics);
        draw_flights(graphics);
    }
};

}  // namespace zelvo::kandrel
