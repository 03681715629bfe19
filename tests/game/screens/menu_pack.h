#pragma once
// The hub screens (main menu, user selection, new user, menu exit) over the dialogs' pack with
// the hub's own fonts, skin and texts added. Every dialog is centred on the 800 x 600 window.
#include <memory>
#include <string>

#include "framework/plinth/Point.h"
#include "game/app/App.h"
#include "support/framework_app.h"

namespace zelvo::kandrel {
class GameSession;
class MainMenuScreen;
}  // namespace zelvo::kandrel

namespace kandrel::test {

struct MenuPack {
    // Writes the pack once per test program and gives its folder.
    static const std::string& folder();
    // The same with what a level's game screen needs, a map that fills the window and an
    // adventure whose second location, of one level, opens a third: for a scenario that plays a
    // level between the menus. Written once per test program too.
    static const std::string& level_folder();
};

// The game's application on the pack with a real session and the main menu at the bottom of
// the stack. It starts without profiles; those made before `start` are what the session finds.
class MenuGame {
public:
    // On the pack in the folder: MenuPack's own, or its levels' folder.
    explicit MenuGame(const std::string& pack = MenuPack::folder());
    ~MenuGame();

    // Adds a profile on disk; the last user's file names `last` unless it is empty. A profile that
    // cannot be made fails the test.
    static void make_profiles(const std::vector<std::string>& names, const std::string& last = "");

    // Starts the application, builds the session and pushes the main menu; runs until all is
    // quiet (the fade-in included).
    void start();
    // Runs until no request waits and no push effect or menu fade runs.
    void settle();

    // Clicks a button of the main menu (left edge at the skin x).
    void click_menu(const std::string& key);
    // Clicks a button of a centred dialog whose skin x is the button's centre.
    void click_centred(const std::string& prefix, const std::string& key);
    // Clicks a button of a centred dialog whose skin x is its left edge.
    void click_left(const std::string& prefix, const std::string& key);
    // The select-user list's line, clicked once or twice.
    void click_profile_line(int line, bool twice = false);
    // Whether the select-user list has the name's line selected, as the player finds out: Delete
    // asks about that name (and is answered No); greyed, it asks nothing.
    bool profile_selected(const std::string& name);

    std::string top() const { return player_.top_screen_name(); }
    ScriptedPlayer& player() { return player_; }
    zelvo::kandrel::App& app() { return app_; }
    zelvo::kandrel::GameSession& session() { return *session_; }
    zelvo::kandrel::MainMenuScreen& menu() { return *menu_; }
    // The current user's name, "" for none.
    std::string user() const;

private:
    zelvo::plinth::Point dialog_point(const std::string& prefix, zelvo::plinth::Point at) const;

    HeadlessAppEnvironment env_;
    Headless<zelvo::kandrel::App> app_;
    ScriptedPlayer player_{app_};
    std::unique_ptr<zelvo::kandrel::GameSession> session_;
    std::unique_ptr<zelvo::kandrel::MainMenuScreen> menu_;
};

}  // namespace kandrel::test
