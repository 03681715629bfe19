#pragma once
#include <memory>

#include "framework/plinth/BasicScreen.h"

namespace Plinth {
class MemoryImage;
}

namespace zelvo::plinth {
class Control;
class Tooltip;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

class GameSession;
class PlayedLevel;

// The first level's lesson: the level's board is replaced by a fixed one, the player turns one
// prepared triangle with the left button, reads about the chain it made and the gathered-flowers
// counter, then turns a second triangle with the right button. The game is not saved meanwhile.
// A board file that cannot be read skips the lesson: the screen closes at its first step.
class TutorialFirstScreen : public zelvo::plinth::BasicScreen {
public:
    class InputHandler;
    struct Impl;

    // The level is the one to teach on; without its board the lesson is skipped.
    TutorialFirstScreen(GameSession& session, PlayedLevel* level);
    ~TutorialFirstScreen() override;

    void on_calculate() override;
    void draw(Plinth::Graphics& g) override;

    int mode() const;
    float overlay_alpha() const;
    // The veil with its holes cut around what the lesson explains.
    const Plinth::MemoryImage& overlay() const;
    // The balloon shown now, or null.
    zelvo::plinth::Tooltip* balloon() const;
    // The balloon's button that makes the lesson's move, or null.
    zelvo::plinth::Control* dagger() const;
    // False when the board file could not be read.
    bool board_loaded() const;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::kandrel
