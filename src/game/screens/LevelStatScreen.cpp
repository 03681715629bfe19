#include "game/screens/LevelStatScreen.h"

#include "game/app/GameLog.h"
#include "game/board/LevelStat.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {
constexpr int kRows = 7;
const std::string kPrefix = "root/level_stat";
}  // namespace

LevelStatScreen::LevelStatScreen(App& app, const LevelStat& stat)
    : ResultScreen(app, kPrefix, {{"/header", "root/headers/@level_stat"}}, kRows) {
    add_row(kPrefix + "/@points", stat.points());
    if (stat.gold() > 0) add_row(kPrefix + "/@gold", stat.gold());
    add_row(kPrefix + "/@turns", stat.turns());
    if (stat.max_avalanche() > 0) add_row(kPrefix + "/@max_avalanche", stat.max_avalanche());
    if (stat.combs() > 0) add_row(kPrefix + "/@combs", stat.combs());
    if (stat.butterflies() > 0) add_row(kPrefix + "/@butterflyes", stat.butterflies());
    log_write(game_log(), "StatisticScreen Constructed");
}

}  // namespace zelvo::kandrel
