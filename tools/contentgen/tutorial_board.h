#pragma once
// The first-game tutorial's fixed board: flower kinds laid out so that its two lessons work.
#include <string>
#include <vector>

namespace contentgen {

constexpr int kTutorialWidth = 7;
constexpr int kTutorialHeight = 9;

// Flower kinds 0..7, row-major, no three alike in a line anywhere.
std::vector<int> TutorialKinds();

// Writes the board (every cell present, normal, no overlay) through the game's cell grid, in its
// stored form inside an object stream; false when the file cannot be written.
bool WriteTutorialBoard(const std::string& path);

}  // namespace contentgen
