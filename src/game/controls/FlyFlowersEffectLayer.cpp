/*
 * Draws the registered visualizers in the order they were added; they are held as plain pointers,
 * so each must outlive its use here.
 */
#include "game/controls/FlyFlowersEffectLayer.h"

#include "game/board/animations/FlyFlowersVisualizer.h"

namespace zelvo::kandrel {

FlyFlowersEffectLayer::FlyFlowersEffectLayer(zelvo::plinth::Control& parent) : Control(parent, "") {
    set_position({0, 0});
    set_size(parent.size());
    let_pointer_through();
}

void FlyFlowersEffectLayer::draw(Plinth::Graphics& graphics) {
    for (FlyFlowersVisualizer* visualizer : visualizers_) visualizer->draw(graphics);
}

}  // namespace zelvo::kandrel
