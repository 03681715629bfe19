#pragma once
#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

class FloatPointsController;

// The transparent layer over the board that shows the board's floating score texts; the
// controller keeps the texts and asks this layer to redraw while they move.
class FloatPointsControl : public zelvo::plinth::Control {
public:
    // Covers the parent from its origin.
    FloatPointsControl(zelvo::plinth::Control& parent, const FloatPointsController& texts);
    ~FloatPointsControl() override;

    void draw(Plinth::Graphics& g) override;

private:
    const FloatPointsController& texts_;
};

}  // namespace zelvo::kandrel
