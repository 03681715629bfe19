#pragma once
#include "game/session/LevelMaker.h"

namespace zelvo::kandrel {

// The game's level kinds, built by the level factory.
class LevelKinds : public LevelMaker {
public:
    std::unique_ptr<RunningLevel> make_level(Game& game, const std::string& location,
                                             int32_t index) const override;
    void write_level(zelvo::io::OStream& out, RunningLevel* level) const override;
    std::unique_ptr<RunningLevel> read_level(zelvo::io::IStream& in, Game& game) const override;
};

// The kinds hold no state: one serves every game.
const LevelMaker& level_kinds();

}  // namespace zelvo::kandrel
