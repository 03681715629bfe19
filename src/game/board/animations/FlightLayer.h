#pragma once

namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

class FlyFlowersVisualizer;

// The layer the flights of flying controllers are drawn on, as the board's managers reach it.
class FlightLayer {
public:
    virtual ~FlightLayer() = default;

    // Not owned; drawn in the order added.
    virtual void add_visualizer(FlyFlowersVisualizer* visualizer) = 0;
    // The control a flight asks to redraw while it moves.
    virtual zelvo::plinth::Control* flights_control() = 0;
};

}  // namespace zelvo::kandrel
