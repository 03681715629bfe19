/*
 * Connects the game statistics to two number displays. refresh() pulls the current values and each
 * display rebuilds itself only on a change, so it has to run before drawing to show fresh numbers.
 */
#include "game/controls/PointsAndGold.h"

#include "game/session/GameStat.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kStatFont = "root/fonts/game_stat";

}  // namespace

PointsAndGold::PointsAndGold(zelvo::plinth::Control& owner, const std::string& skin_prefix,
                             const GameStat& stat)
    : stat_(stat),
      points_area_(owner, skin_prefix + "/points_tooltip_area"),
      gold_area_(owner, skin_prefix + "/gold_tooltip_area"),
      points_text_(points_area_, kStatFont, skin_prefix + "/points_text", "root/tooltips/@points_hint",
                   "%points%"),
      gold_text_(gold_area_, kStatFont, skin_prefix + "/gold_text", "root/tooltips/@gold_hint", "%gold%") {}

void PointsAndGold::refresh() {
    points_text_.show(stat_.points());
    gold_text_.show(stat_.gold());
}

bool PointsAndGold::current() const {
    return points_text_.shows(stat_.points()) && gold_text_.shows(stat_.gold());
}

}  // namespace zelvo::kandrel
