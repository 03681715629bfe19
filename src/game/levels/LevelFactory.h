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
class Level;

// A new level of the kind its description names, or null past the location's levels or for a
// kind this game does not build. A location the game's levels file lacks raises "Location not
// exist", a negative index "Level not exist". The board is not filled.
std::unique_ptr<Level> create_level(Game& game, const std::string& location, int32_t index);

// The level in progress inside the saved game: version 0, whether a level follows, then its
// location, its index and its own record.
void write_current_level(zelvo::io::OStream& out, Level* level);
// Null when none was saved, or when today's levels file no longer holds the saved level (the
// game goes on without it). A level record that does not fit its level fails the stream.
std::unique_ptr<Level> read_current_level(zelvo::io::IStream& in, Game& game);

}  // namespace zelvo::kandrel
