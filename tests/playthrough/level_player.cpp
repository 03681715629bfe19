#include "level_player.h"

#include <map>
#include <optional>
#include <set>

#include "framework/plinth/ScreenControl.h"
#include "game/controls/BoardControl.h"
#include "game/controls/BouquetsBuyer.h"
#include "game/controls/BouquetsControl.h"
#include "game/controls/BuyerBalloon.h"
#include "framework/plinth/Tooltip.h"
#include "game/levels/Level.h"
#include "game/tutorial/TutorialBouquetsScreen.h"
#include "game/tutorial/TutorialFirstScreen.h"
#include "game/tutorial/TutorialSimpleScreen.h"
#include "game/support/shown_balloon.h"
#include "game_player.h"
#include "move_finder.h"

namespace kandrel::test {

namespace {

const std::set<std::string> kLevelEnds = {"LevelStatScreen", "LevelFailedScreen", "GameOverScreen",
                                          "StartLocationScreen", "AdventureCompleteScreen"};
// Lessons over the game screen; the board plays on under them while they show nothing.
const std::set<std::string> kLessons = {"TutorialFirstScreen", "TutorialBouquetsScreen",
                                        "TutorialSimpleScreen"};
constexpr double kLevelStepSeconds = 0.1;
// Into a balloon's text from its corner: any point of the balloon closes it.
constexpr int kIntoText = 1;
constexpr double kPointSeconds = 0.05;
// Long enough for every animation of a move, a cascade included.
constexpr double kLevelSettleLimitSeconds = 30;
constexpr int kWaitLimitSteps = 3000;
// The simple lesson's step in which its balloon waits for the click.
constexpr int kSimpleWaitsForClick = 1;

// What a gather level still asks of each kind, as the player counts the chains they made.
std::map<int, int> StillWanted(const zelvo::kandrel::Level& level, const std::map<int, int>& gathered) {
    std::map<int, int> wanted;
    const int target = level.description().count;
    for (int kind = 0; kind < level.description().flowers_count; ++kind) {
        const auto done = gathered.find(kind);
        wanted[kind] = target - (done == gathered.end() ? 0 : done->second);
    }
    return wanted;
}

void ClickCentre(GamePlayer& game, const zelvo::plinth::Control& control) {
    const zelvo::plinth::Point at = control.absolute_position();
    const zelvo::plinth::Point size = control.size();
    game.click_at({at.x + size.x / 2, at.y + size.y / 2});
    game.advance(kLevelStepSeconds);
}

// One buyer served a step: gold collected from a buyer who holds it, else an order asked for
// by a click on its balloon. False when no buyer waits for the player.
bool ServeBuyer(GamePlayer& game, LevelOutcome& outcome) {
    zelvo::kandrel::Level* level = game.level();
    if (!level || !level->bouquets_control()) return false;
    for (const auto& place : level->bouquets_control()->places()) {
        if (!place->has_buyer()) continue;
        if (place->coins() > 0) {
            ClickCentre(game, *place);
            ++outcome.paid;
            return true;
        }
        const zelvo::kandrel::BuyerBalloon* balloon = place->balloon();
        if (!place->order() && balloon && balloon->input()) {
            ClickCentre(game, *balloon->input());
            ++outcome.orders;
            return true;
        }
    }
    return false;
}

// The move a player makes on this board: a puzzle's next step towards its picture; for a player
// serving buyers, a turn that lays an ordered bouquet; else the chain of the kinds still wanted,
// or, losing on purpose, a turn that chains nothing.
std::optional<BoardMove> ChooseMove(const zelvo::kandrel::Level& level, const MoveFinder& finder, Aim aim,
                                    const std::map<int, int>& gathered) {
    if (aim == Aim::lose) return finder.idle_move();
    if (level.description().mode == "puzzle") return finder.puzzle_step(level.description().puzzle_map.cells);
    if (aim == Aim::serve) {
        if (std::optional<BoardMove> bouquet = finder.bouquet_move(level.combs_manager())) return bouquet;
    }
    return finder.best_chain(StillWanted(level, gathered));
}

}  // namespace

bool FollowLesson(GamePlayer& game, const LessonWatcher& watcher) {
    if (game.top().rfind("Tutorial", 0) != 0) return false;
    if (auto* simple = game.top_as<zelvo::kandrel::TutorialSimpleScreen>()) {
        // Its balloon takes a click only once the veil has faded in.
        if (simple->mode() != kSimpleWaitsForClick) {
            game.advance(kLevelStepSeconds);
            return true;
        }
    }
    const zelvo::plinth::Control* target = nullptr;
    if (auto* first = game.top_as<zelvo::kandrel::TutorialFirstScreen>()) target = first->dagger();
    if (target && target->is_visible()) {
        if (watcher) watcher(game);
        // The dagger makes the lesson's prepared move.
        const zelvo::plinth::Point at = target->absolute_position();
        const zelvo::plinth::Point size = target->size();
        game.click_at({at.x + size.x / 2, at.y + size.y / 2});
    } else {
        // A lesson that shows nothing waits, or lets the board play on under it.
        const zelvo::plinth::Tooltip* balloon = ShownBalloon(*game.app().mWidgetManager);
        if (!balloon || !balloon->content() || !balloon->content()->is_visible()) return false;
        if (watcher) watcher(game);
        const zelvo::plinth::Point at = balloon->content()->absolute_position();
        game.click_at({at.x + kIntoText, at.y + kIntoText});
    }
    game.advance(kLevelStepSeconds);
    return true;
}

LevelOutcome PlayLevel(GamePlayer& game, Aim aim, int move_limit, const LessonWatcher& watcher) {
    LevelOutcome outcome;
    std::map<int, int> gathered;
    int waits = 0;
    while (outcome.moves < move_limit && waits < kWaitLimitSteps) {
        const std::string top = game.top();
        if (kLevelEnds.count(top) != 0) {
            outcome.screen = top;
            return outcome;
        }
        if (top == "MessageScreen") {
            // A question about an ill flower, or news: Enter answers yes, or OK.
            game.settle();
            if (watcher) watcher(game);
            game.press_key(zelvo::plinth::ScreenControl::kEnterKey);
            game.settle();
            continue;
        }
        if (waits < kWaitLimitSteps && FollowLesson(game, watcher)) {
            ++waits;
            continue;
        }
        zelvo::kandrel::Level* level = game.level();
        const bool board_shown = top == "GameScreen" || kLessons.count(top) != 0;
        if (!board_shown || !level || !level->board_control() || !game.board_idle()) {
            game.advance(kLevelStepSeconds);
            ++waits;
            continue;
        }
        if (aim == Aim::serve && ServeBuyer(game, outcome)) {
            ++waits;
            continue;
        }
        const MoveFinder finder(level->cells(), level->board_control()->selection().triangles());
        const std::optional<BoardMove> move = ChooseMove(*level, finder, aim, gathered);
        if (!move) {
            // Nothing to do on this board: let it be, as a player would wait for the end.
            game.advance(kLevelStepSeconds);
            ++waits;
            continue;
        }
        for (const auto& [kind, count] : finder.chained_kinds(*move)) gathered[kind] += count;
        game.player().move_to(move->at.x, move->at.y);
        game.advance(kPointSeconds);
        if (move->secondary)
            game.click_right_at(move->at);
        else
            game.click_at(move->at);
        ++outcome.moves;
        game.advance(kLevelStepSeconds);
        game.player().run_until([&] { return game.board_idle() || kLevelEnds.count(game.top()) != 0; },
                                kLevelSettleLimitSeconds);
    }
    outcome.screen = game.top();
    return outcome;
}

}  // namespace kandrel::test
