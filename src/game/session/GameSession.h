#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/session/GameFile.h"

namespace zelvo::plinth {
class BasicScreen;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

class App;
class Game;
class LevelMaker;
class SessionScreens;
class User;
class UserList;

// The one session of the running program: the user list, the current user and the game file on
// that user's profile folder, and the map screen of the game in play. It decides how a game
// starts, writes the player's files at its save points and keeps a finished game's result for
// the main menu. UI thread only.
class GameSession {
public:
    // The user list is read; no user is current. The session's screens come from `screens`, its
    // games' levels from `levels`, which outlives the session.
    GameSession(App& app, std::unique_ptr<SessionScreens> screens, const LevelMaker& levels);
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;
    // Saves a last time; nothing it meets on the way is let out.
    virtual ~GameSession();

    // The accessors the screens reach the game through; virtual for stand-ins.
    virtual App& app();
    UserList& users() const;
    // May be empty.
    virtual std::shared_ptr<User> current_user() const;
    bool has_game() const;
    // Only while a game is open (has_game); otherwise std::logic_error.
    virtual Game& game();
    // What makes the session's screens; std::logic_error for a session made without them.
    SessionScreens& screens() const;

    // Makes the user current with a fresh game file on its folder, and saves its profile (a save
    // point); the old game file and its game go unsaved, so callers save first. An empty user
    // leaves no game file. A user given to a session made without level kinds raises
    // std::logic_error.
    void set_user(std::shared_ptr<User> user);
    void request_exit_to_menu(bool exit);
    bool exit_to_menu_requested() const;

    // The main menu's buttons: with a saved game of the kind the player is asked first.
    void play_adventure();
    void play_survival();
    // A new game (true) or the saved one (false).
    void start_adventure(bool new_game);
    void start_survival(bool new_game);
    // The question screen's answer: a new game, the saved one or nothing. Any other result
    // throws the text "Unknown new or continue game result".
    void on_new_or_continue(int32_t result, const std::function<void(bool)>& starter);

    // The save point: the profile, the game and the game's running high-score entry.
    virtual void save();
    // Enters the finished game's score, keeps it for the main menu and deletes the saved game.
    void finish_game();
    // Tells the player what the save points could not write (the progress, the high scores),
    // each once a run, in a notice the session pushes; false when there was nothing to tell.
    // The screens call it when they become active, where a notice may show. Leaving: what the
    // last save could not write is told whatever was told before, since nothing is saved after
    // it; the run ends once the notice closes, so it says nothing of playing on.
    bool tell_unsaved(bool leaving = false);
    // The finished game's result as a high-score screen for the main menu to push, once; none
    // without a result.
    std::unique_ptr<plinth::BasicScreen> take_high_scores_screen();
    // Unlocks the mode for the current user; the map tells the player when it is next shown.
    virtual void enable_mode(const std::string& mode);
    // The map goes and the game is dropped; its file stays.
    void close_game();
    void open_location_after_level(const std::string& location, bool answer);

protected:
    // A session without an application, users, files or level kinds, for test doubles that answer
    // the save points themselves.
    GameSession();

private:
    // The starter of the game of the name, for the question screen's answer.
    std::function<void(bool)> starter(const std::string& game_name);
    void play(const std::string& game_name);
    // A new map screen in place of the old one, pushed.
    void push_new_map();
    // The saved game of the name, when it can be read; a damaged one is reported to the player.
    bool continue_game(const std::string& game_name);
    void start_new_game(const std::string& game_name);
    // Why a saved game did not go on: gone, damaged and set aside, damaged and left where it is
    // when it could not be moved, or not opened and left as it is.
    void tell_unread_game(GameFile::Unread why);
    // A message with the skin's text of the id, pushed as a modal screen.
    std::unique_ptr<plinth::BasicScreen> push_notice(const char* text_id);
    // What a save point could not write (Unsaved bits), for tell_unsaved unless told already, and
    // for the leaving notice in any case.
    void note_unsaved(unsigned what);
    int32_t running_score() const;
    // Null without a user or a game.
    Game* open_game() const;
    // What builds the games' levels; std::logic_error for a session made without level kinds.
    const LevelMaker& levels() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::kandrel
