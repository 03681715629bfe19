#pragma once
#include <memory>

#include "framework/plinth/BasicScreen.h"

namespace Plinth {
class MemoryImage;
}

namespace zelvo::plinth {
class Tooltip;
}

namespace zelvo::kandrel {

class GameSession;
class PlayedLevel;

// The buyers' lesson: it waits, unseen, until every buyer's place is taken, then stops the game
// and points at the buyers' roll. A click on the balloon ends it; a click on a buyer's order first
// explains that order with a second balloon.
class TutorialBouquetsScreen : public zelvo::plinth::BasicScreen {
public:
    struct Impl;

    // The level is the one to teach on; without its buyers the screen closes at its first step.
    TutorialBouquetsScreen(GameSession& session, PlayedLevel* level);
    ~TutorialBouquetsScreen() override;

    void on_calculate() override;
    void draw(Plinth::Graphics& g) override;

    int mode() const;
    float overlay_alpha() const;
    // The veil with its holes cut around what the lesson explains.
    const Plinth::MemoryImage& overlay() const;
    // The balloon shown now, or null.
    zelvo::plinth::Tooltip* balloon() const;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::kandrel
