/*
 * Turns a location and an index into a level object of the right kind, and uses the same path to
 * bring back a saved one. The description's mode picks a maker from a table. Saving writes the
 * location and index ahead of the level's own record, because reading must first build the level
 * from them before that level can read the rest.
 */
#include "game/levels/LevelFactory.h"

#include <exception>
#include <functional>
#include <map>

#include "game/levels/ClearWebLevel.h"
#include "game/levels/ClearWeedLevel.h"
#include "game/levels/FairyLevel.h"
#include "game/levels/GatherFlowersLevel.h"
#include "game/levels/PuzzleLevel.h"
#include "game/levels/SurvivalLevel.h"
#include "game/session/Game.h"
#include "game/session/LevelDescriptions.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kLevelFactoryVersion = 0;

using Maker = std::function<std::unique_ptr<Level>(Game&, const LevelDescription&)>;

// Wraps one kind's constructor so that all kinds fit one table; a new kind needs the same two
// constructor arguments and a row in makers().
template <class Kind>
Maker maker() {
    return [](Game& game, const LevelDescription& description) {
        return std::make_unique<Kind>(game, description);
    };
}

// The kinds by their mode's exact name.
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> kinds{
        {"gather_flowers", maker<GatherFlowersLevel>()},
        {"clear_weed", maker<ClearWeedLevel>()},
        {"clear_web", maker<ClearWebLevel>()},
        {"fairy", maker<FairyLevel>()},
        {"puzzle", maker<PuzzleLevel>()},
        {"survival", maker<SurvivalLevel>()},
    };
    return kinds;
}

}  // namespace

std::unique_ptr<Level> create_level(Game& game, const std::string& location, int32_t index) {
    const LevelDescriptions& descriptions = game.level_descriptions();
    // Only the upper end is tested here: with 10 levels, index 10 gives null, while -1 passes on
    // to level(), which raises.
    if (index >= descriptions.level_count(location)) return nullptr;
    const LevelDescription& description = descriptions.level(location, index);
    const auto kind = makers().find(description.mode);
    if (kind == makers().end()) return nullptr;
    return kind->second(game, description);
}

void write_current_level(zelvo::io::OStream& out, Level* level) {
    out.write_int32(kLevelFactoryVersion);
    // The flag lets the reader stop early: without a level, the version and a false are the whole
    // record.
    out.write_bool(level != nullptr);
    if (!level) return;
    out.write_string(level->location_name());
    out.write_int32(level->index());
    level->write(out);
}

std::unique_ptr<Level> read_current_level(zelvo::io::IStream& in, Game& game) {
    int32_t version = 0;
    bool has_level = false;
    in.read_int32(version);
    if (!in.read_bool(has_level) || !has_level) return nullptr;
    std::string location;
    int32_t index = 0;
    if (!in.read_string(location) || !in.read_int32(index)) return nullptr;
    std::unique_ptr<Level> level;
    // Building can raise, for instance when the location is gone from the levels file. Catching it
    // here turns that into a null result with the stream still good, so the caller can tell a
    // dropped level from a damaged save.
    try {
        level = create_level(game, location, index);
    } catch (const std::exception& e) {
        // A level that cannot be built (its levels file or skin changed) leaves the save sound.
        log_write_string(error_log(), "The saved level " + location + " " + std::to_string(index) +
                                          " is dropped: " + e.what());
        return nullptr;
    }
    if (!level) {
        // Its record is the last of the file; the game goes on between levels.
        log_write_string(error_log(), "The saved level " + location + " " + std::to_string(index) +
                                          " is no level of this game; it is dropped.");
        return nullptr;
    }
    level->read(in);
    // A half-read level is destroyed here, and the failed stream tells the caller that this null
    // is an error.
    if (!in.good()) return nullptr;
    return level;
}

}  // namespace zelvo::kandrel
