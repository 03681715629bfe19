// A saved game (.game) over any bytes, as an adventure and as a survival game, on the generated
// content pack: what loads saves, loading and saving that gives the same bytes, and the level in
// progress builds its scene and plays.
#include "fuzz/fuzz_target.h"
#include "fuzz/game_pack.h"
#include "fuzz/level_scene.h"
#include "fuzz/working_folder.h"
#include "game/levels/LevelKinds.h"
#include "game/session/Game.h"
#include "game/session/GameFile.h"

namespace {

using zelvo::kandrel::GameFile;

// The file as the game loads and saves it; empty when it does not load or is not saveable.
std::string LoadAndSave(const std::string& folder, const std::string& name) {
    GameFile file(folder, nullptr, zelvo::kandrel::level_kinds());
    if (!file.load(name) || !file.save()) return std::string();
    return kandrel::fuzz::ReadFileBytes(GameFile::path(folder, name));
}

}  // namespace

KANDREL_FUZZ_TARGET(game) {
    const kandrel::fuzz::WorkingFolder in_pack(kandrel::fuzz::UseGamePack());
    const std::string folder = kandrel::fuzz::FreshFolder("games");
    for (const char* name : {"adventure", "survival"}) {
        kandrel::fuzz::WriteFileBytes(GameFile::path(folder, name),
                                      std::string(reinterpret_cast<const char*>(data), size));
        const std::string first = LoadAndSave(folder, name);
        if (first.empty()) continue;
        GameFile file(folder, nullptr, zelvo::kandrel::level_kinds());
        if (!file.load(name)) kandrel::fuzz::PropertyFailed("a saved game does not load");
        if (!file.save() || kandrel::fuzz::ReadFileBytes(GameFile::path(folder, name)) != first)
            kandrel::fuzz::PropertyFailed("a saved game changes when read back");
        kandrel::fuzz::PlayCurrentLevel(*file.game());
    }
    return 0;
}
