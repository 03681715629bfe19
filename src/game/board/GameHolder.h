#pragma once
#include "zelvo/stream.h"

namespace zelvo::kandrel {

class BoardGame;

// The stored handle through which combs and bonuses reach their game; the game sets the pointer
// when it makes or reads its holder.
class GameHolder : public zelvo::io::Object {
public:
    GameHolder() = default;
    explicit GameHolder(BoardGame* game) : game_(game) {}

    void save(zelvo::io::OStream& out) const override;
    void load(zelvo::io::IStream& in) override;

    BoardGame* game() const { return game_; }
    void set_game(BoardGame* game) { game_ = game; }

private:
    BoardGame* game_ = nullptr;
};

}  // namespace zelvo::kandrel

ZELVO_CLASS_NAME(zelvo::kandrel::GameHolder, "class zelvo::kandrel::GameHolder");
