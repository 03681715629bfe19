#include "game/session/GameFile.h"

#include <exception>

#include "game/app/SavedFile.h"
#include "game/session/Game.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "zelvo/atomic_save.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"
#include "zelvo/path.h"

namespace zelvo::kandrel {

namespace {
constexpr const char* kRoot = "root";
constexpr const char* kExtension = ".game";
constexpr const char* kAdventure = "adventure";
constexpr const char* kFirstItem = "prehistory";
// Far above any board, scene and record the game writes; a larger file is damage.
constexpr int64_t kMaxGameBytes = 16 << 20;

// Reads the file into the game and logs what kept it from reading.
zelvo::io::LoadResult read_game(const std::string& file, Game& game) {
    using zelvo::io::LoadResult;
    int error = 0;
    LoadResult result = LoadResult::kDamaged;
    try {
        result = zelvo::io::load_whole(
            file, kMaxGameBytes, [&game](zelvo::io::IStream& in) { game.load(in); }, &error);
    } catch (const std::exception& e) {
        log_write_string(error_log(), "Game '" + file + "' cannot be read: " + e.what());
        return LoadResult::kDamaged;
    }
    if (result == LoadResult::kMissing)
        log_write_string(error_log(), "Game '" + file + "' was gone before it could be read.");
    else if (result == LoadResult::kUnopened)
        log_write_string(error_log(), "Game '" + file + "' cannot be opened (" + platform::ErrorText(error) +
                                          "); it is left as it is.");
    else if (result == LoadResult::kTooLarge)
        log_write_string(error_log(), "Game '" + file + "' cannot be read: it is larger than " +
                                          std::to_string(kMaxGameBytes) + " bytes.");
    else if (result == LoadResult::kDamaged)
        log_write_string(error_log(), "Game '" + file + "' cannot be read.");
    return result;
}

// What the player is told of a damaged file depends on where it went. One left in place is still
// the saved game: only a new game the player confirms over it replaces it.
GameFile::Unread set_aside(const std::string& file) {
    switch (keep_as_bad(file)) {
        case SetAside::kMoved: return GameFile::Unread::kDamaged;
        case SetAside::kStays: return GameFile::Unread::kDamagedUnmoved;
        case SetAside::kGone: break;
    }
    log_write_string(error_log(), "Game '" + file + "' was gone before it could be set aside.");
    return GameFile::Unread::kMissing;
}

}  // namespace

GameFile::GameFile(const std::string& folder, GameSession* session, const LevelMaker& levels)
    : folder_(folder), session_(session), levels_(levels) {}

GameFile::~GameFile() = default;

std::string GameFile::path(const std::string& folder, const std::string& name) {
    return folder + "/" + name + kExtension;
}

std::string GameFile::damaged_path(const std::string& folder, const std::string& name) {
    return damaged_file_path(path(folder, name));
}

bool GameFile::exists(const std::string& name) const { return zelvo::file_exists(path(folder_, name)); }

void GameFile::create(const std::string& name) {
    game_.reset();
    game_name_ = name;
    game_ = std::make_unique<Game>(kRoot, name, session_, levels_);
    // The map opens from its first item.
    if (name == kAdventure) game_->open_item(kFirstItem);
}

bool GameFile::load(const std::string& name) {
    using zelvo::io::LoadResult;
    create(name);
    unread_ = Unread::kNone;
    const std::string file = path(folder_, name);
    if (!zelvo::file_exists(file)) {
        close();
        unread_ = Unread::kMissing;
        return false;
    }
    const LoadResult result = read_game(file, *game_);
    if (result == LoadResult::kLoaded) return true;
    close();
    // Gone since it was seen, it was neither damaged nor moved.
    unread_ = result == LoadResult::kMissing    ? Unread::kMissing
              : result == LoadResult::kUnopened ? Unread::kUnopened
                                                : Unread::kDamaged;
    // Kept for the player and for us: a later save must not overwrite what could not be read.
    // A file that could not be opened says nothing of its contents and stays where it is.
    if (unread_ == Unread::kDamaged) unread_ = set_aside(file);
    return false;
}

bool GameFile::save() {
    if (!game_ || !game_->saveable()) return false;
    const std::string file = path(folder_, game_name_);
    try {
        if (zelvo::io::save_atomically(file, [this](zelvo::io::OStream& out) { game_->save(out); }))
            return true;
    } catch (const std::exception& e) {
        log_write_string(error_log(), "Game '" + file + "' cannot be written: " + e.what());
        return false;
    }
    log_write_string(error_log(), "Game '" + file + "' cannot be replaced; the older save stays.");
    return false;
}

void GameFile::discard() {
    zelvo::delete_file(path(folder_, game_name_));
    close();
}

void GameFile::close() {
    game_name_.clear();
    game_.reset();
}

}  // namespace zelvo::kandrel
