/*
 * Joins the session's level interface to the level factory by passing each call on, so code that
 * knows only LevelMaker can make, save and restore levels.
 */
#include "game/levels/LevelKinds.h"

#include "game/levels/Level.h"
#include "game/levels/LevelFactory.h"

namespace zelvo::kandrel {

std::unique_ptr<RunningLevel> LevelKinds::make_level(Game& game, const std::string& location,
                                                     int32_t index) const {
    return create_level(game, location, index);
}

void LevelKinds::write_level(zelvo::io::OStream& out, RunningLevel* level) const {
    // A null level is passed on as null, since the factory records it as no level.
    write_current_level(out, level ? &level->as_level() : nullptr);
}

std::unique_ptr<RunningLevel> LevelKinds::read_level(zelvo::io::IStream& in, Game& game) const {
    return read_current_level(in, game);
}

const LevelMaker& level_kinds() {
    static const LevelKinds kinds;
    return kinds;
}

}  // namespace zelvo::kandrel
