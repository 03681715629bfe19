#pragma once
#include <vector>

#include "framework/plinth/Control.h"
#include "game/board/animations/FlightLayer.h"

namespace zelvo::kandrel {

class FlyFlowersVisualizer;

// A full-size transparent layer above the board that draws the flights of the flying
// controllers registered with it.
class FlyFlowersEffectLayer : public zelvo::plinth::Control, public FlightLayer {
public:
    FlyFlowersEffectLayer() = default;
    // Covers the parent from its origin.
    explicit FlyFlowersEffectLayer(zelvo::plinth::Control& parent);
    void add_visualizer(FlyFlowersVisualizer* visualizer) override { visualizers_.push_back(visualizer); }
    zelvo::plinth::Control* flights_control() override { return this; }
    bool is_empty() const { return visualizers_.empty(); }
    const std::vector<FlyFlowersVisualizer*>& visualizers() const { return visualizers_; }
    void draw(Plinth::Graphics& graphics) override;

private:
    std::vector<FlyFlowersVisualizer*> visualizers_;
};

}  // namespace zelvo::kandrel
