/*
 * Shows the totals of a lost game under one header in nine rows, read from the given statistics
 * during construction, so the last level must be added to them before.
 */
#include "game/screens/GameOverScreen.h"

#include "game/app/GameLog.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {
constexpr int kGameOverScreenRows = 9;
}

GameOverScreen::GameOverScreen(App& app, const GameStat& stat)
    : ResultScreen(app, "root/game_over", {{"/header", "root/headers/@game_over"}}, kGameOverScreenRows) {
    add_game_totals(stat);
    log_write(game_log(), "GameOverScreen Constructed");
}

}  // namespace zelvo::kandrel
