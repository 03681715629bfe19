/*
 * Passes each draw on to the controller's texts, which are held by reference and must outlive the
 * layer; the size is taken from the parent once.
 */
#include "game/controls/FloatPointsControl.h"

#include "game/board/animations/FloatPointsController.h"

namespace zelvo::kandrel {

FloatPointsControl::FloatPointsControl(zelvo::plinth::Control& parent, const FloatPointsController& texts)
    : Control(parent, ""), texts_(texts) {
    set_position({0, 0});
    set_size(parent.size());
    let_pointer_through();
}

FloatPointsControl::~FloatPointsControl() = default;

void FloatPointsControl::draw(Plinth::Graphics& g) { texts_.draw(g); }

}  // namespace zelvo::kandrel
