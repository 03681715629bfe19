#pragma once
// The real game application on a copy of the generated pack, played through the window as a
// person would: clicks at the points the skin gives, keys, typed text, and time only through the
// virtual clock. A second run in the same process continues with the same XDG folders.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/plinth/Point.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "support/framework_app.h"

namespace zelvo::kandrel {
class GameSession;
class Level;
}  // namespace zelvo::kandrel

namespace kandrel::test {

class GamePlayer {
public:
    // Starts the program on the folder as its entry does, up to its first screen. With a home,
    // the XDG folders are those of an earlier run below it; else they are fresh.
    explicit GamePlayer(const std::string& program_folder, const std::string& home = std::string());
    // Ends the run as the entry does after its loop: screens, window mode, the session's save.
    ~GamePlayer();
    GamePlayer(const GamePlayer&) = delete;
    GamePlayer& operator=(const GamePlayer&) = delete;

    // Runs until the named screen is on top; false when the limit (virtual seconds) passed first.
    bool wait_for(const std::string& screen, double limit_seconds = 10);
    // Runs until no screen request waits and the top screen's push effect has ended.
    void settle();
    void advance(double seconds);

    // A main-menu button (its left edge at the skin's x).
    void click_menu(const std::string& key);
    // A button of a modal dialog centred in the window, its centre at the skin's x.
    void click_dialog(const std::string& prefix, const std::string& key);
    // A button of a centred dialog whose skin x is its left edge.
    void click_dialog_left(const std::string& prefix, const std::string& key);
    // A point of the window.
    void click_at(zelvo::plinth::Point at) { player_.click_at(at.x, at.y); }
    void click_right_at(zelvo::plinth::Point at);
    void press_key(int key) { player_.press_key(key); }
    // Typed text reaches the screen's logic at its next game step.
    void type_text(const std::string& utf8) {
        player_.type_text(utf8);
        settle();
    }

    // Pages through the location dialogue on top with its "next" arrow until its answer buttons
    // show (what is drawn is read, nothing is changed), then clicks the button ("ok", "yes", "no").
    bool answer_dialogue(const std::string& button);

    std::string top() const { return player_.top_screen_name(); }
    // The top screen as its class, null when another is on top; for reading what it shows.
    template <class ScreenClass>
    ScreenClass* top_as() {
        return dynamic_cast<ScreenClass*>(app_.screen_system()->top_screen());
    }
    // Paints what waits to be painted as the loop would, then every widget again: "" when the two
    // pictures agree, else where the first pixels differ. A control whose drawing changed without
    // an invalidation leaves the first picture stale.
    std::string stale_pixels();
    // From now on every `steps`-th advance, wait or settle compares the two pictures and fails once
    // for each screen found stale, naming it.
    void check_painting_every(int steps) { paint_check_steps_ = steps; }
    // How many comparisons the checks made.
    int painting_checks() const { return painting_checks_; }
    // The window's last drawn frame, every `step`-th pixel of every `step`-th row.
    std::vector<uint32_t> frame(int step) const;
    // Whether the game ended by emptying its screens (the program then leaves its loop).
    bool finished();
    // The folder the run's XDG folders lie in.
    static std::string home();

    // The running level, null when none runs: read to see the board as the player sees it.
    zelvo::kandrel::Level* level() const;
    // Whether the board shows no move, fall, removal or arrival in progress.
    bool board_idle() const;

    zelvo::kandrel::App& app() { return app_; }
    zelvo::kandrel::GameSession& session() { return *session_; }
    ScriptedPlayer& player() { return player_; }

private:
    zelvo::plinth::Point dialog_point(const std::string& prefix, const std::string& key) const;
    void count_step();

    // Sets the XDG folders again after the environment made fresh ones.
    struct Home {
        explicit Home(const std::string& home);
    };

    HeadlessAppEnvironment env_;
    Home home_;
    Headless<zelvo::kandrel::App> app_;
    ScriptedPlayer player_{app_};
    std::unique_ptr<zelvo::kandrel::GameSession> session_;
    int paint_check_steps_ = 0;
    int steps_ = 0;
    int painting_checks_ = 0;
    std::set<std::string> stale_screens_;
    // The two pictures the paint check compares, kept between checks.
    std::vector<uint8_t> partial_, full_;
};

}  // namespace kandrel::test
