#pragma once
// What a lesson lights: the holes cut in its veil, what shows in each and whether the lesson's
// balloon covers it.
#include <string>
#include <vector>

#include "gallery/screen_snapshot.h"

namespace kandrel::test {

class GamePlayer;

struct LitPlace {
    Box box;
    // The topmost control drawn in the place; empty when none is.
    std::string shown;
    // The place is the one the balloon points at (the nearest to its tail's end), and the
    // balloon's body (what its frame and content draw, the tail's corner apart) covers its centre.
    bool covered = false;
};

// The places lit by the lesson on top; none when no lesson is shown.
std::vector<LitPlace> FindLitPlaces(GamePlayer& game);

// One line for each lit place that shows no control or lies under the balloon's body.
std::vector<std::string> LessonFaults(const std::vector<LitPlace>& places);

}  // namespace kandrel::test
