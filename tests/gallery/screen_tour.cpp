#include "gallery/screen_tour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/controls/BoardControl.h"
#include "game/controls/MapNavigatorPointControl.h"
#include "game/controls/SelectBonusControl.h"
#include "game/levels/Level.h"
#include "game/levels/LevelKinds.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/session/Game.h"
#include "game/session/GameFile.h"
#include "gallery/screen_snapshot.h"
#include "game/support/shown_balloon.h"
#include "game_player.h"
#include "game_steps.h"
#include "level_player.h"
#include "move_finder.h"

namespace kandrel::test {

namespace {

using zelvo::plinth::Point;
using zelvo::plinth::ScreenControl;

const std::string kPlayer = "Lina";
constexpr double kLoadLimitSeconds = 120;
constexpr double kScreenLimitSeconds = 10;
constexpr int kMoveLimit = 400;
// Long enough for a tooltip or a map hint to come up under a still pointer.
constexpr double kHoverSeconds = 1.5;
constexpr double kHintLimitSeconds = 30;
// A moment for a screen's animations to show something typical.
constexpr double kGlanceSeconds = 0.5;
constexpr double kFlightLimitSeconds = 10;
// A moment for the loading screen to be drawn.
constexpr double kLoadingGlanceSeconds = 0.2;
// A star's animation stops on the update after its play time and it goes on the update after
// that: a few game steps of slack.
constexpr double kStarEndSeconds = 0.05;
constexpr int kSpaceKey = ' ';
// Into a location's picture from its skin point.
constexpr int kIntoLocation = 12;
// The survival time and a coin a second of any gold the chains brought.
constexpr double kSurvivalLimitSeconds = 600;
constexpr double kStepSeconds = 0.1;
// The skin's trail stars: their animations and the number of looks of each.
const char* const kTrailStars[] = {"root/gather_effect/t", "root/gold_star/t"};
constexpr int kStarLooks = 4;

// The later locations the saved adventure is moved on to, each with the number of its levels
// already won (so that the next one is of the kind named).
struct LaterLevel {
    const char* location;
    int won;
    const char* state;
};
const LaterLevel kLaterLevels[] = {
    {"meadow", 2, "level_weed"},
    {"orchard", 2, "level_puzzle"},
    {"riverside", 0, "level_web"},
    {"old_mill", 0, "level_fairy"},
};

// The longest play time of a trail star's animation in the skin.
double LongestStarSeconds() {
    zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
    double longest = 0;
    for (const char* prefix : kTrailStars)
        for (int look = 0; look < kStarLooks; ++look)
            longest = std::max<double>(longest, skin.get_float(prefix + std::to_string(look), "play_time"));
    return longest;
}

class Tour {
public:
    Tour(const std::string& folder, const StateVisitor& visit) : folder_(folder), visit_(visit) {}

    void first_run() {
        GamePlayer game(folder_);
        home_ = GamePlayer::home();
        ASSERT_TRUE(game.wait_for("LogoScreen", 1));
        game.advance(kGlanceSeconds);
        visit("logos", game);
        game.click_at({kWindowWidth / 2, kWindowHeight / 2});
        ASSERT_TRUE(game.wait_for("LS", 1));
        game.advance(kLoadingGlanceSeconds);
        visit("loading", game);
        ASSERT_TRUE(game.wait_for("NewUserScreen", kLoadLimitSeconds)) << game.top();
        game.settle();
        game.type_text(kPlayer);
        visit("new_user", game);
        game.click_dialog_left(kNewUser, "ok");
        ASSERT_NO_FATAL_FAILURE(reach(game, "MainMenuScreen"));
        visit("main_menu", game);

        ASSERT_NO_FATAL_FAILURE(from_menu(game, "options", "OptionsScreen", "options"));
        ASSERT_NO_FATAL_FAILURE(from_menu(game, "highscores", "HighScoresScreen", "high_scores"));
        game.click_menu("exit");
        ASSERT_NO_FATAL_FAILURE(reach(game, "MenuExitScreen"));
        visit("exit_question", game);
        game.click_dialog(kMenuExit, "logoff");
        ASSERT_NO_FATAL_FAILURE(reach(game, "SelectUserScreen"));
        visit("select_user", game);
        game.click_dialog("root/select_user", "ok");
        ASSERT_NO_FATAL_FAILURE(reach(game, "MainMenuScreen"));

        // The story, the map and the garden's lessons and levels.
        game.click_menu("play");
        ASSERT_NO_FATAL_FAILURE(reach(game, "StartLocationScreen"));
        visit("story", game);
        // The hint at the next page's button, while nothing is clicked.
        game.player().move_to(0, 0);
        ASSERT_TRUE(game.player().run_until([&] { return ShownBalloon(*game.app().mWidgetManager); },
                                            kHintLimitSeconds));
        visit("story_hint", game);
        ASSERT_TRUE(game.answer_dialogue("ok"));
        ASSERT_NO_FATAL_FAILURE(reach(game, "GlobalMapScreen"));
        visit("map", game);
        ASSERT_NO_FATAL_FAILURE(hover_location(game, "grandma_home"));
        visit("map_location_tooltip", game);
        ASSERT_NO_FATAL_FAILURE(OpenLocation(game, "grandma_home"));
        visit("location_start", game);
        ASSERT_TRUE(game.answer_dialogue("yes"));
        ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
        ASSERT_NO_FATAL_FAILURE(win(game, "level_complete"));

        // The buyers' level, lost by turning the same flowers until they wither.
        ASSERT_NO_FATAL_FAILURE(NextStage(game, "yes"));
        ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
        ASSERT_NO_FATAL_FAILURE(AnswerMessages(game, "GameScreen", watcher()));
        // The buyers come in and show their orders.
        ASSERT_TRUE(game.player().run_until([&] { return ShownBalloon(*game.app().mWidgetManager); },
                                            kHintLimitSeconds));
        visit("level_buyers", game);
        const LevelOutcome lost = PlayLevel(game, Aim::lose, kMoveLimit, watcher());
        ASSERT_EQ(lost.screen, "LevelFailedScreen") << lost.moves << " moves";
        game.settle();
        visit("level_failed", game);
        game.click_dialog(kLevelFailed, "ok");
        ASSERT_NO_FATAL_FAILURE(reach(game, "GlobalMapScreen"));
        ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, "grandma_home"));
        ASSERT_NO_FATAL_FAILURE(WinLevel(game));
        ASSERT_NO_FATAL_FAILURE(NextStage(game, "ok"));
        ASSERT_NO_FATAL_FAILURE(AnswerMessages(game, "GlobalMapScreen", watcher()));

        // The shop, its tooltip, a cut bought; the map's hints while nothing is clicked.
        ASSERT_NO_FATAL_FAILURE(OpenShop(game));
        visit("shop", game);
        ASSERT_NO_FATAL_FAILURE(hover_dialog_item(game, kShop, "cut", "image"));
        visit("shop_tooltip", game);
        ASSERT_NO_FATAL_FAILURE(hover_dialog_item(game, kShop, "cut", "buy"));
        visit("shop_tooltip_over_buy", game);
        BuyInOpenShop(game, "cut");
        game.click_dialog(kShop, "ok");
        ASSERT_NO_FATAL_FAILURE(reach(game, "GlobalMapScreen"));
        game.player().move_to(0, 0);
        ASSERT_TRUE(game.player().run_until([&] { return ShownBalloon(*game.app().mWidgetManager); },
                                            kHintLimitSeconds));
        visit("map_hint", game);
        // The navigator's pin shows its tooltip over the words of the hint still up.
        ASSERT_NO_FATAL_FAILURE(
            hover_control(game, FindShown<zelvo::kandrel::MapNavigatorControl::PointControl>(game)));
        visit("map_tooltip_over_hint", game);

        // The meadow's first level with the bought bonus, its trails, the pause and the menu.
        ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, "meadow"));
        ASSERT_NO_FATAL_FAILURE(AnswerMessages(game, "GameScreen", watcher()));
        visit("level_bonus_panel", game);
        ASSERT_NO_FATAL_FAILURE(hover_control(game, bonus_button(game)));
        visit("bonus_tooltip", game);
        ASSERT_NO_FATAL_FAILURE(trails(game));
        game.press_key(ScreenControl::kEscapeKey);
        ASSERT_NO_FATAL_FAILURE(reach(game, "GameMenuScreen"));
        visit("game_menu", game);
        game.click_dialog(kGameMenu, "exit_game");
        ASSERT_NO_FATAL_FAILURE(reach(game, "MainMenuScreen"));
        ASSERT_NO_FATAL_FAILURE(ExitFromMenu(game));
    }

    // The adventure as many more wins would have left it: the later locations open, the
    // survival game too.
    void move_adventure_on() {
        zelvo::kandrel::UserList users;
        const std::shared_ptr<zelvo::kandrel::User> user = users.load_user(kPlayer);
        ASSERT_NE(user, nullptr);
        user->add_mode("survival");
        ASSERT_TRUE(users.save_user(*user));
        ASSERT_NO_FATAL_FAILURE(change_adventure([](zelvo::kandrel::Game& adventure) {
            for (const LaterLevel& later : kLaterLevels) {
                adventure.open_item(later.location);
                while (adventure.levels_won(later.location) < later.won)
                    adventure.count_level_won(later.location);
            }
        }));
    }

    void second_run() {
        GamePlayer game(folder_, home_);
        ASSERT_NO_FATAL_FAILURE(StartUp(game, "MainMenuScreen"));
        game.click_menu("play");
        ASSERT_NO_FATAL_FAILURE(reach(game, "NewOrContinueGameScreen"));
        visit("new_or_continue", game);
        ASSERT_NO_FATAL_FAILURE(continue_adventure(game));
        visit("map_later", game);
        for (const LaterLevel& later : kLaterLevels) {
            ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, later.location));
            ASSERT_NO_FATAL_FAILURE(AnswerMessages(game, "GameScreen", watcher()));
            game.advance(kGlanceSeconds);
            visit(later.state, game);
            ASSERT_NO_FATAL_FAILURE(LeaveForMainMenu(game));
            ASSERT_NO_FATAL_FAILURE(change_adventure([](zelvo::kandrel::Game&) {}));
            game.click_menu("play");
            ASSERT_NO_FATAL_FAILURE(reach(game, "NewOrContinueGameScreen"));
            ASSERT_NO_FATAL_FAILURE(continue_adventure(game));
        }
        ASSERT_NO_FATAL_FAILURE(LeaveForMainMenu(game));
        ASSERT_NO_FATAL_FAILURE(adventure_complete(game));
        ASSERT_NO_FATAL_FAILURE(survival(game));
        ASSERT_NO_FATAL_FAILURE(ExitFromMenu(game));
    }

private:
    // The saved adventure changed as given and its level left in progress dropped, so that it
    // goes on from the map.
    static void change_adventure(const std::function<void(zelvo::kandrel::Game&)>& change) {
        const std::shared_ptr<zelvo::kandrel::User> user = zelvo::kandrel::UserList().load_user(kPlayer);
        ASSERT_NE(user, nullptr);
        zelvo::kandrel::GameFile file(user->folder(), nullptr, zelvo::kandrel::level_kinds());
        ASSERT_TRUE(file.load("adventure"));
        change(*file.game());
        file.game()->close_level();
        ASSERT_TRUE(file.save());
    }

    void visit(const std::string& state, GamePlayer& game) {
        SCOPED_TRACE(state);
        visit_(state, game);
    }

    // Names each lesson step and message after its screen, in order.
    LessonWatcher watcher() {
        return [this](GamePlayer& game) {
            const std::string top = game.top();
            const std::string base = top == "MessageScreen" ? "message" : "lesson_" + top;
            visit(base + "_" + std::to_string(++steps_[base]), game);
        };
    }

    void reach(GamePlayer& game, const std::string& screen) {
        ASSERT_TRUE(game.wait_for(screen, kScreenLimitSeconds)) << game.top();
        game.settle();
    }

    void from_menu(GamePlayer& game, const std::string& key, const std::string& screen,
                   const std::string& state) {
        game.click_menu(key);
        ASSERT_NO_FATAL_FAILURE(reach(game, screen));
        visit(state, game);
        game.press_key(ScreenControl::kEscapeKey);
        ASSERT_NO_FATAL_FAILURE(reach(game, "MainMenuScreen"));
    }

    void continue_adventure(GamePlayer& game) {
        game.click_dialog(kNewOrContinue, "continue_game");
        ASSERT_NO_FATAL_FAILURE(reach(game, "GlobalMapScreen"));
    }

    void hover(GamePlayer& game, Point at) {
        game.player().move_to(at.x, at.y);
        game.advance(kHoverSeconds);
    }

    void hover_location(GamePlayer& game, const std::string& location) {
        auto* map = game.top_as<zelvo::kandrel::GlobalMapScreen>();
        ASSERT_NE(map, nullptr) << game.top();
        const Point at = zelvo::plinth::skin()->position("root/global_map/locations/" + location);
        const Point view = map->view_center();
        hover(game, {kWindowWidth / 2 + at.x - view.x + kIntoLocation,
                     kWindowHeight / 2 + at.y - view.y + kIntoLocation});
    }

    void hover_dialog_item(GamePlayer& game, const std::string& dialog, const std::string& row,
                           const std::string& item) {
        zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
        const Point size = skin.dimensions(dialog);
        const Point at = skin.position(dialog + "/" + row);
        const Point in = skin.position(dialog + "/" + row + "/" + item);
        hover(game, {(kWindowWidth - size.x) / 2 + at.x + in.x + kIntoLocation,
                     (kWindowHeight - size.y) / 2 + at.y + in.y + kIntoLocation});
    }

    void hover_control(GamePlayer& game, const zelvo::plinth::Control* control) {
        ASSERT_NE(control, nullptr);
        const Point at = control->absolute_position();
        const Point size = control->size();
        hover(game, {at.x + size.x / 2, at.y + size.y / 2});
    }

    // The first bonus button of the level's panel.
    const zelvo::plinth::Control* bonus_button(GamePlayer& game) {
        auto* panel = FindShown<zelvo::kandrel::SelectBonusControl>(game);
        return panel && panel->button_count() > 0 ? &panel->button(0) : nullptr;
    }

    void win(GamePlayer& game, const std::string& state) {
        const LevelOutcome won = PlayLevel(game, Aim::win, kMoveLimit, watcher());
        ASSERT_EQ(won.screen, "LevelStatScreen") << won.moves << " moves";
        game.settle();
        visit(state, game);
        game.click_dialog(kLevelStat, "ok");
        game.settle();
    }

    // One chain made on the board: its stars while the flowers fly, and once they have landed
    // and the stars' longest animation has played.
    void trails(GamePlayer& game) {
        zelvo::kandrel::Level* level = game.level();
        ASSERT_TRUE(level && level->board_control());
        ASSERT_TRUE(game.player().run_until([&] { return game.board_idle(); }, kFlightLimitSeconds));
        const MoveFinder finder(level->cells(), level->board_control()->selection().triangles());
        const std::optional<BoardMove> move = finder.best_chain({});
        ASSERT_TRUE(move.has_value());
        game.player().move_to(move->at.x, move->at.y);
        if (move->secondary)
            game.click_right_at(move->at);
        else
            game.click_at(move->at);
        ASSERT_TRUE(
            game.player().run_until([&] { return CountTrails(game).stars > 0; }, kFlightLimitSeconds));
        visit("trail_in_flight", game);
        // Every flight landed, a cascade's too, and the board at rest.
        ASSERT_TRUE(game.player().run_until(
            [&] { return CountTrails(game).flights == 0 && game.board_idle(); }, kFlightLimitSeconds));
        game.advance(LongestStarSeconds() + kStarEndSeconds);
        visit("trail_landed", game);
        ASSERT_TRUE(game.player().run_until([&] { return game.board_idle(); }, kFlightLimitSeconds));
    }

    // The adventure with every location done (none open): the map greets the player with its end.
    void adventure_complete(GamePlayer& game) {
        ASSERT_NO_FATAL_FAILURE(
            change_adventure([](zelvo::kandrel::Game& adventure) { adventure.close_item("all"); }));
        game.click_menu("play");
        ASSERT_NO_FATAL_FAILURE(reach(game, "NewOrContinueGameScreen"));
        game.click_dialog(kNewOrContinue, "continue_game");
        ASSERT_NO_FATAL_FAILURE(reach(game, "AdventureCompleteScreen"));
        visit("adventure_complete", game);
        game.click_dialog("root/adventure_complete_screen", "ok");
        ASSERT_TRUE(game.player().run_until(
            [&] { return game.top() == "MainMenuScreen" || game.top() == "HighScoresScreen"; },
            kScreenLimitSeconds))
            << game.top();
        game.settle();
        if (game.top() == "HighScoresScreen") {
            game.press_key(ScreenControl::kEscapeKey);
            ASSERT_NO_FATAL_FAILURE(reach(game, "MainMenuScreen"));
        }
    }

    // The survival game to its end: its clock, the failed level and the game over.
    void survival(GamePlayer& game) {
        game.click_menu("survival");
        ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
        ASSERT_NO_FATAL_FAILURE(AnswerMessages(game, "GameScreen", watcher()));
        game.advance(kGlanceSeconds);
        visit("level_survival", game);
        // Only the survival game pauses.
        game.press_key(kSpaceKey);
        ASSERT_NO_FATAL_FAILURE(reach(game, "PauseScreen"));
        visit("pause", game);
        game.press_key(kSpaceKey);
        ASSERT_NO_FATAL_FAILURE(reach(game, "GameScreen"));
        const auto failed = [&] {
            return game.top() == "LevelFailedScreen" || game.top() == "GameOverScreen";
        };
        for (double waited = 0; !failed() && waited < kSurvivalLimitSeconds; waited += kStepSeconds)
            if (!FollowLesson(game, watcher())) game.advance(kStepSeconds);
        ASSERT_TRUE(failed()) << game.top();
        game.settle();
        if (game.top() == "LevelFailedScreen") {
            visit("level_failed_survival", game);
            game.click_dialog(kLevelFailed, "ok");
            ASSERT_NO_FATAL_FAILURE(reach(game, "GameOverScreen"));
        }
        visit("game_over", game);
        game.click_dialog(kGameOver, "ok");
        ASSERT_NO_FATAL_FAILURE(reach(game, "HighScoresScreen"));
        game.press_key(ScreenControl::kEscapeKey);
        ASSERT_NO_FATAL_FAILURE(reach(game, "MainMenuScreen"));
    }

    std::string folder_;
    const StateVisitor& visit_;
    std::string home_;
    std::map<std::string, int> steps_;
};

}  // namespace

void TourScreens(const std::string& program_folder, const StateVisitor& visit) {
    Tour tour(program_folder, visit);
    ASSERT_NO_FATAL_FAILURE(tour.first_run());
    ASSERT_NO_FATAL_FAILURE(tour.move_adventure_on());
    ASSERT_NO_FATAL_FAILURE(tour.second_run());
}

}  // namespace kandrel::test
