/*
 * Draws the gold and points numbers over their backdrops. The numbers are brought up to date
 * inside the draw itself, so following the statistics only has to request a repaint when they are
 * out of date.
 */
#include "game/controls/GameStatControl.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::kandrel {

namespace {

// A backdrop spot sized to its skin image, at the key's skin position.
void set_up_backdrop(zelvo::plinth::ImageSpot& spot, const std::string& key) {
    zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    spot.set_image(skin->image(key).GetImage());
    spot.set_position(skin->position(key));
    // The size comes from the image, so the image must be set first.
    const zelvo::plinth::Point size = spot.image_size();
    spot.set_size(size.x, size.y);
}

}  // namespace

// The statistics are dereferenced here, so stat must not be null.
GameStatControl::GameStatControl(const std::string& skin_prefix, GameStat* stat)
    : Control(skin_prefix), numbers_(*this, skin_prefix, *stat) {
    set_up_backdrop(gold_back_, skin_prefix + "/gold_back");
    set_up_backdrop(points_back_, skin_prefix + "/points_back");
}

GameStatControl::~GameStatControl() = default;

void GameStatControl::follow_stat() {
    if (!numbers_.current()) invalidate();
}

void GameStatControl::draw(Plinth::Graphics& g) {
    numbers_.refresh();
    gold_back_.draw(&g);
    numbers_.draw_gold(g);
    points_back_.draw(&g);
    numbers_.draw_points(g);
}

}  // namespace zelvo::kandrel
