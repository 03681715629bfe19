#pragma once
#include <string>

#include "framework/plinth/Control.h"
#include "game/controls/NumberDisplay.h"

namespace zelvo::kandrel {

class GameStat;

// The game's points and gold as two HUD numbers, each with its hint area under the owner
// control: "<prefix>/points_text" and "<prefix>/gold_text" in the shared statistics font, the
// areas "<prefix>/points_tooltip_area" and "<prefix>/gold_tooltip_area".
class PointsAndGold {
public:
    PointsAndGold(zelvo::plinth::Control& owner, const std::string& skin_prefix, const GameStat& stat);

    // Rebuilds what changed since the last call.
    void refresh();
    // Whether both numbers show the statistics' values.
    bool current() const;
    void draw_points(Plinth::Graphics& g) { points_text_.draw(g); }
    void draw_gold(Plinth::Graphics& g) { gold_text_.draw(g); }

    const zelvo::plinth::StringSpot& points_text() const { return points_text_.text(); }
    const zelvo::plinth::StringSpot& gold_text() const { return gold_text_.text(); }
    const zelvo::plinth::Control& points_tooltip_area() const { return points_area_; }
    const zelvo::plinth::Control& gold_tooltip_area() const { return gold_area_; }

private:
    const GameStat& stat_;
    zelvo::plinth::Control points_area_;
    zelvo::plinth::Control gold_area_;
    NumberDisplay points_text_;
    NumberDisplay gold_text_;
};

}  // namespace zelvo::kandrel
