#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

class Game;
class RunningLevel;

// The level kinds as the game meets them: the level a location names, and the level in progress
// inside the saved game. The kinds themselves are built above the session.
class LevelMaker {
public:
    virtual ~LevelMaker() = default;

    // A new level of the location, its board not filled; null past the location's levels or for
    // a kind the game does not build. A location the game's levels file lacks raises.
    virtual std::unique_ptr<RunningLevel> make_level(Game& game, const std::string& location,
                                                     int32_t index) const = 0;
    // The level in progress, or the mark of none.
    virtual void write_level(zelvo::io::OStream& out, RunningLevel* level) const = 0;
    // Null when none was saved or today's levels file no longer holds the saved level.
    virtual std::unique_ptr<RunningLevel> read_level(zelvo::io::IStream& in, Game& game) const = 0;
};

}  // namespace zelvo::kandrel
