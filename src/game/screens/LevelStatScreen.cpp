/*
 * Fills the result table of a completed level from its counts, all within the constructor. Points
 * and turns frame the optional rows, so their order here is the order in which the rows are added.
 */
#include "game/screens/LevelStatScreen.h"

#include "game/app/GameLog.h"
#include "game/board/LevelStat.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {
constexpr int kLevelStatScreenRows = 7;
const std::string kLevelStatScreenPrefix = "root/level_stat";
}  // namespace

LevelStatScreen::LevelStatScreen(App& app, const LevelStat& stat)
    : ResultScreen(app, kLevelStatScreenPrefix, {{"/header", "root/headers/@level_stat"}},
                   kLevelStatScreenRows) {
    add_row(kLevelStatScreenPrefix + "/@points", stat.points());
    // A count of zero adds no row at all: a level with only points, turns and 2 combs gets three
    // rows.
    if (stat.gold() > 0) add_row(kLevelStatScreenPrefix + "/@gold", stat.gold());
    add_row(kLevelStatScreenPrefix + "/@turns", stat.turns());
    if (stat.max_avalanche() > 0) add_row(kLevelStatScreenPrefix + "/@max_avalanche", stat.max_avalanche());
    if (stat.combs() > 0) add_row(kLevelStatScreenPrefix + "/@combs", stat.combs());
    if (stat.butterflies() > 0) add_row(kLevelStatScreenPrefix + "/@butterflyes", stat.butterflies());
    log_write(game_log(), "StatisticScreen Constructed");
}

}  // namespace zelvo::kandrel
