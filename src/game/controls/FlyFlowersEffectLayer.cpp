#include "game/controls/FlyFlowersEffectLayer.h"

#include "game/controllers/FlyFlowersVisualizer.h"

namespace zelvo::kandrel {

void FlyFlowersEffectLayer::draw(Plinth::Graphics& graphics) {
    for (FlyFlowersVisualizer* visualizer : visualizers_) visualizer->draw(graphics);
}

}  // namespace zelvo::kandrel
