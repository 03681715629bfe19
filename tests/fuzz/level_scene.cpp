#include "fuzz/level_scene.h"

#include "framework/plinth/Control.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/levels/Level.h"
#include "game/session/Game.h"

namespace kandrel::fuzz {

namespace {
// A second of play at the game's step: the board arrives and the level's timers run.
constexpr int kSteps = 30;
constexpr float kStep = 0.033f;
}  // namespace

void PlayCurrentLevel(zelvo::kandrel::Game& game) {
    zelvo::kandrel::Level* level = game.level();
    if (!level) return;
    zelvo::plinth::Control root;
    zelvo::kandrel::FlyFlowersEffectLayer layer(root);
    level->create_scene(root);
    level->create_effects(layer);
    level->start_board_arrival();
    for (int step = 0; step < kSteps && game.level() == level; ++step) game.tick(kStep);
    if (game.level() == level) level->destroy_scene();
}

}  // namespace kandrel::fuzz
