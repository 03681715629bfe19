#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zelvo::plinth {
class BasicScreen;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

class App;
class GameMap;
class GameSession;

// The screens the session shows, made by the layer that draws them.
class SessionScreens {
public:
    // The answers of the question asked before a saved game is replaced.
    enum NewOrContinue : int32_t { kNewGame = 0, kContinue = 1, kReturn = 2 };

    virtual ~SessionScreens() = default;

    // The map of the session's game, not yet pushed.
    virtual std::unique_ptr<GameMap> make_map(GameSession& session) = 0;
    // The question whether to start anew, continue the saved game or go back; `answer` hears
    // one of NewOrContinue.
    virtual std::unique_ptr<plinth::BasicScreen> make_new_or_continue(
        App& app, std::function<void(int32_t)> answer) = 0;
    // A notice with an OK button.
    virtual std::unique_ptr<plinth::BasicScreen> make_notice(App& app, const std::string& text) = 0;
    // A finished game's result in its high-score table; rank -1 marks no row.
    virtual std::unique_ptr<plinth::BasicScreen> make_high_scores(App& app, const std::string& table,
                                                                  int32_t rank, int32_t score) = 0;
    // The shop on the session's game.
    virtual std::shared_ptr<plinth::BasicScreen> make_shop(GameSession& session) = 0;
};

}  // namespace zelvo::kandrel
