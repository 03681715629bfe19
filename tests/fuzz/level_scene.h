#pragma once
// A level's scene built on a root of its own and played a few steps with no input, as the game
// screen shows a level.
namespace zelvo::kandrel {
class Game;
}

namespace kandrel::fuzz {

// Builds the scene of the game's current level, steps the game and tears the scene down; nothing
// without a level.
void PlayCurrentLevel(zelvo::kandrel::Game& game);

}  // namespace kandrel::fuzz
