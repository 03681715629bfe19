#include "level_player.h"

#include <map>
#include <optional>
#include <set>

#include "framework/plinth/ScreenControl.h"
#include "game/controls/BoardControl.h"
#include "framework/plinth/Tooltip.h"
#include "game/levels/Level.h"
#include "game/tutorial/TutorialBouquetsScreen.h"
#include "game/tutorial/TutorialFirstScreen.h"
#include "game/tutorial/TutorialSimpleScreen.h"
#include "game_player.h"
#include "move_finder.h"

namespace kandrel::test {

namespace {

const std::set<std::string> kLevelEnds = {"LevelStatScreen", "LevelFailedScreen", "GameOverScreen",
                                          "StartLocationScreen", "AdventureCompleteScreen"};
// Lessons over the game screen; the board plays on under them while they show nothing.
const std::set<std::string> kLessons = {"TutorialFirstScreen", "TutorialBouquetsScreen",
                                        "TutorialSimpleScreen"};
// A balloon is larger than this beyond the corner that points at its anchor.
constexpr int kIntoBalloon = 24;
constexpr double kStepSeconds = 0.1;
constexpr double kPointSeconds = 0.05;
// Long enough for every animation of a move, a cascade included.
constexpr double kSettleLimitSeconds = 30;
constexpr int kWaitLimitSteps = 3000;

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

// A lesson on top: its dagger makes the lesson's prepared move, a click on its balloon goes on.
// False when it shows nothing to click: it waits, or it lets the board play on under it.
bool FollowLesson(GamePlayer& game) {
    const zelvo::plinth::Control* target = nullptr;
    if (auto* first = game.top_as<zelvo::kandrel::TutorialFirstScreen>()) {
        target = first->dagger();
        if (!target && first->balloon()) target = first->balloon()->content();
    } else if (auto* buyers = game.top_as<zelvo::kandrel::TutorialBouquetsScreen>()) {
        if (buyers->balloon()) target = buyers->balloon()->content();
    } else if (auto* simple = game.top_as<zelvo::kandrel::TutorialSimpleScreen>()) {
        // Its balloon's corner points at the anchor; the rest of it lies the way it opens.
        const zelvo::plinth::Point anchor = simple->anchor();
        game.click_at({anchor.x + (simple->flip_h() ? kIntoBalloon : -kIntoBalloon),
                       anchor.y + (simple->flip_v() ? kIntoBalloon : -kIntoBalloon)});
        game.advance(kStepSeconds);
        return true;
    }
    if (!target || !target->is_visible()) return false;
    const zelvo::plinth::Point at = target->absolute_position();
    const zelvo::plinth::Point size = target->size();
    game.click_at({at.x + size.x / 2, at.y + size.y / 2});
    game.advance(kStepSeconds);
    return true;
}

}  // namespace

LevelOutcome PlayLevel(GamePlayer& game, Aim aim, int move_limit) {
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
            game.press_key(zelvo::plinth::ScreenControl::kEnterKey);
            game.settle();
            continue;
        }
        if (waits < kWaitLimitSteps && FollowLesson(game)) {
            ++waits;
            continue;
        }
        zelvo::kandrel::Level* level = game.level();
        const bool board_shown = top == "GameScreen" || kLessons.count(top) != 0;
        if (!board_shown || !level || !level->board_control() || !game.board_idle()) {
            game.advance(kStepSeconds);
            ++waits;
            continue;
        }
        const MoveFinder finder(level->cells(), level->board_control()->selection().triangles());
        const std::optional<BoardMove> move =
            aim == Aim::win ? finder.best_chain(StillWanted(*level, gathered)) : finder.idle_move();
        if (!move) {
            // Nothing to do on this board: let it be, as a player would wait for the end.
            game.advance(kStepSeconds);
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
        game.advance(kStepSeconds);
        game.player().run_until([&] { return game.board_idle() || kLevelEnds.count(game.top()) != 0; },
                                kSettleLimitSeconds);
    }
    outcome.screen = game.top();
    return outcome;
}

}  // namespace kandrel::test
