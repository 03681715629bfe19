#pragma once
#include "game/board/animations/Controller.h"
#include "game/board/animations/FlyFlowersVisualizer.h"

namespace zelvo::kandrel {

// Flies a completed comb's picture along the skin's comb path to the buyer who ordered it.
class FlyCombController : public Controller, public FlyFlowersVisualizer {
public:
    // The path is the skin's "root/buyers/comb_path".
    explicit FlyCombController(zelvo::plinth::Control* layer);

    void fly(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from, zelvo::plinth::Point to,
             zelvo::plinth::Point target_size, Completion completion);
    // Lands every flight at once: each completion runs, then all go.
    void clear();
    void update(float dt) override;
    void draw(Plinth::Graphics& graphics) override { draw_flights(graphics); }

private:
    zelvo::plinth::PositionsPath path_;
};

}  // namespace zelvo::kandrel
