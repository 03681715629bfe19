/*
 * Fills the result table of a failed level from the level's counts, in the order of the add_row()
 * calls. The constructor does all the work and keeps no reference to the counts itself.
 */
#include "game/screens/LevelFailedScreen.h"

#include "game/app/GameLog.h"
#include "game/board/LevelStat.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {
constexpr int kLevelFailedScreenRows = 7;
const std::string kStat = "root/level_stat";
}  // namespace

LevelFailedScreen::LevelFailedScreen(App& app, const LevelStat& stat, int lives_left)
    : ResultScreen(
          app, "root/level_failed",
          {{"/header_1", "root/headers/@level_failed_1"}, {"/header_2", "root/headers/@level_failed_2"}},
          kLevelFailedScreenRows) {
    // The first five rows appear even at zero; only combs and butterflies are left out then, so
    // five to seven rows result.
    add_row("root/level_failed/@lives", lives_left);
    add_row(kStat + "/@points", stat.points());
    add_row(kStat + "/@gold", stat.gold());
    add_row(kStat + "/@turns", stat.turns());
    add_row(kStat + "/@max_avalanche", stat.max_avalanche());
    if (stat.combs() > 0) add_row(kStat + "/@combs", stat.combs());
    if (stat.butterflies() > 0) add_row(kStat + "/@butterflyes", stat.butterflies());
    log_write(game_log(), "LevelFailedScreen Constructed");
}

}  // namespace zelvo::kandrel
