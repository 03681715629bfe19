#pragma once
// Where the words of a framed tooltip or balloon stand in its body: the part of the frame's
// paper between its edges, on the words' middle row (a speech balloon's tail not included).
#include <string>
#include <vector>

namespace kandrel::test {

class GamePlayer;

struct BalloonText {
    std::string state;
    // The balloon's class, skin path and place, to name it in a failure.
    std::string name;
    // The words' ink, left and right columns included, relative to the balloon.
    int ink_left = 0, ink_right = -1;
    // The paper between the frame's edges on the ink's middle row, both columns included.
    int paper_left = 0, paper_right = -1;
};

// Every shown balloon of words: its words' ink and the paper around them.
std::vector<BalloonText> CaptureBalloonTexts(const std::string& state, GamePlayer& game);

// The words stand in the middle of the paper, a pixel either way at most; the named states show
// balloons of words.
void EveryBalloonsWordsStandInTheMiddleOfItsPaper(const std::vector<BalloonText>& texts,
                                                  const std::vector<std::string>& states_with_words);

}  // namespace kandrel::test
