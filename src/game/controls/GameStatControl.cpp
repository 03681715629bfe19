#include "game/controls/GameStatControl.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/session/GameStat.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kStatFont = "root/fonts/game_stat";

// A backdrop spot sized to its skin image, at the key's skin position.
void set_up_backdrop(zelvo::plinth::ImageSpot& spot, const std::string& key) {
    zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    spot.set_image(skin->image(key).GetImage());
    spot.set_position(skin->position(key));
    const zelvo::plinth::Point size = spot.image_size();
    spot.set_size(size.x, size.y);
}

}  // namespace

GameStatControl::GameStatControl(const std::string& skin_prefix, GameStat* stat)
    : Control(skin_prefix),
      prefix_(skin_prefix),
      stat_(stat),
      points_area_(*this, skin_prefix + "/points_tooltip_area"),
      gold_area_(*this, skin_prefix + "/gold_tooltip_area"),
      points_text_(points_area_, kStatFont, skin_prefix + "/points_text", "root/tooltips/@points_hint",
                   "%points%"),
      gold_text_(gold_area_, kStatFont, skin_prefix + "/gold_text", "root/tooltips/@gold_hint", "%gold%") {
    set_up_backdrop(gold_back_, prefix_ + "/gold_back");
    set_up_backdrop(points_back_, prefix_ + "/points_back");
}

GameStatControl::~GameStatControl() = default;

void GameStatControl::draw(Plinth::Graphics& g) {
    points_text_.show(stat_->points());
    gold_text_.show(stat_->gold());
    gold_back_.draw(&g);
    gold_text_.draw(g);
    points_back_.draw(&g);
    points_text_.draw(g);
}

}  // namespace zelvo::kandrel
