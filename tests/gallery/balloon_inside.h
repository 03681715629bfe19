#pragma once
// What the framed tooltips and balloons of a state show within their frames' borders: in the
// window, and painted alone over black and over white by the nearest-pixel stretch of a 2-D
// window and by the smooth one of 3-D. A balloon's inside is its own: nothing under it shows
// through, not its body nor a column or row of it.
#include <cstdint>
#include <string>
#include <vector>

#include "gallery/screen_snapshot.h"

namespace kandrel::test {

class GamePlayer;

struct BalloonInside {
    std::string state;
    // The balloon's class, skin path and place, to name it in a failure.
    std::string name;
    // The window box within the frame's borders, and the whole balloon.
    Box inside;
    Box bounds;
    // The window's pixels within the borders, row by row.
    std::vector<uint32_t> shown;
    // The balloon painted alone, by each stretch over each ground, row by row.
    std::vector<uint32_t> quick_over_black, quick_over_white, smooth_over_black, smooth_over_white;
};

std::vector<BalloonInside> CaptureBalloonInsides(const std::string& state, GamePlayer& game);

// Every balloon's inside shows the same over black as over white, by both stretches, and the
// window shows it so where nothing is painted over it: nothing under it comes through. The state
// named shows a tooltip over another balloon's words.
void EveryBalloonHidesWhatLiesUnderIt(const std::vector<BalloonInside>& balloons,
                                      const std::vector<ScreenSnapshot>& shots,
                                      const std::string& tooltip_over_text_state);

}  // namespace kandrel::test
