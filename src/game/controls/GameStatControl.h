#pragma once
#include <string>

#include "framework/plinth/Control.h"
#include "framework/plinth/ImageSpot.h"
#include "game/controls/NumberDisplay.h"

namespace zelvo::kandrel {

class GameStat;

// The game's points and gold, each over a backdrop with a hint; a number is rebuilt only when
// its value changes.
class GameStatControl : public zelvo::plinth::Control {
public:
    GameStatControl(const std::string& skin_prefix, GameStat* stat);
    ~GameStatControl() override;

    const zelvo::plinth::StringSpot& points_text() const { return points_text_.text(); }
    const zelvo::plinth::StringSpot& gold_text() const { return gold_text_.text(); }
    const zelvo::plinth::Control& points_tooltip_area() const { return points_area_; }
    const zelvo::plinth::Control& gold_tooltip_area() const { return gold_area_; }

    void draw(Plinth::Graphics& g) override;

private:
    std::string prefix_;
    GameStat* stat_;
    zelvo::plinth::ImageSpot gold_back_;
    zelvo::plinth::ImageSpot points_back_;
    zelvo::plinth::Control points_area_;
    zelvo::plinth::Control gold_area_;
    NumberDisplay points_text_;
    NumberDisplay gold_text_;
};

}  // namespace zelvo::kandrel
