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
    // The place the balloon points at: the nearest to the point its frame is placed by.
    bool pointed = false;
    // For that place, of its pixels that show a control through the veil: how many the balloon's
    // body (its frame but the tail, and what it holds) covers, and how many its tail lies over.
    int under_body = 0;
    int under_tail = 0;
    // The pixels of the balloon's tail: none for a frame without one.
    int tail_pixels = 0;
};

// The places lit by the lesson on top; none when no lesson is shown.
std::vector<LitPlace> FindLitPlaces(GamePlayer& game);

// One line for each lit place that shows no control, and for the one the balloon points at when
// its body covers what shows there, or it has no tail, or its tail lies over that place rather
// than pointing at it.
std::vector<std::string> LessonFaults(const std::vector<LitPlace>& places);

}  // namespace kandrel::test
