#pragma once
#include <memory>
#include <string>

namespace zelvo::kandrel {

class App;
class Game;
class User;

// The running program's session: the current user and the game file. Declared here with what
// the game calls of it.
class GameSession {
public:
    GameSession() = default;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;
    virtual ~GameSession() = default;

    // Writes the current game.
    virtual void save() = 0;
    // Unlocks a game mode for the current user.
    virtual void enable_mode(const std::string& mode) = 0;

    // What the dialogs reach through the session.
    virtual App& app() = 0;
    // May be empty.
    virtual std::shared_ptr<User> current_user() const = 0;
    // Valid only while a user is current.
    virtual Game& game() = 0;
};

}  // namespace zelvo::kandrel
