#pragma once
#include <memory>

#include "framework/plinth/BasicScreen.h"

namespace zelvo::kandrel {

class GameSession;

// The hub of the game, under every other screen between games: play, survival, high scores,
// options, exit and log off. When it comes back on top it runs the session's pending work: the
// save after a game, the high scores of a finished game, the choice of a player when none is
// current.
class MainMenuScreen : public plinth::BasicScreen {
public:
    explicit MainMenuScreen(GameSession& session);
    ~MainMenuScreen() override;

    void on_activated() override;
    void on_deactivated() override;
    void on_calculate() override;
    void on_escape() override;
    void draw(Plinth::Graphics& g) override;
    plinth::PushScreenEffect* create_push_effect() override { return nullptr; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::kandrel
