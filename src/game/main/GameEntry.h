#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvo::kandrel {

class App;
class GameSession;

// The program folder lacks what the game needs; the message lists every missing piece.
class MissingContent : public std::runtime_error {
public:
    explicit MissingContent(const std::vector<std::string>& faults);
};

// Process-wide settings the engine needs before the application object exists.
void prepare_process();
// The window's size and the display test, before the application is initialised.
void configure_app(App& app);
// Everything after the application's initialisation up to the first screen: the skin, the
// options, the title, the session and its start-up screen, the music. Throws MissingContent when
// the program folder is incomplete.
std::unique_ptr<GameSession> start_game(App& app);
// The start-up screens go, the window mode is remembered, the session saves and goes. Safe to
// call after a start that failed half-way.
void shut_down_game(App& app, std::unique_ptr<GameSession>& session);
// The whole program run: 0 after a normal end, 1 when the content is incomplete or an error
// ended the game; in both cases what can be saved has been saved and the error is logged.
int run_game();

}  // namespace zelvo::kandrel
