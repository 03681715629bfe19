#pragma once
#include <string>

#include "framework/plinth/Control.h"
#include "framework/plinth/ImageSpot.h"
#include "game/controls/PointsAndGold.h"

namespace zelvo::kandrel {

class GameStat;

// The game's points and gold, each over a backdrop with a hint; a number is rebuilt only when
// its value changes.
class GameStatControl : public zelvo::plinth::Control {
public:
    GameStatControl(const std::string& skin_prefix, GameStat* stat);
    ~GameStatControl() override;

    const PointsAndGold& numbers() const { return numbers_; }

    // The numbers are read from the statistics as they are drawn: a change in them repaints the
    // control.
    void follow_stat();
    void draw(Plinth::Graphics& g) override;

private:
    zelvo::plinth::ImageSpot gold_back_;
    zelvo::plinth::ImageSpot points_back_;
    PointsAndGold numbers_;
};

}  // namespace zelvo::kandrel
