#pragma once
#include <memory>
#include <string>

namespace zelvo::kandrel {

class Game;
class GameSession;
class LevelMaker;

// The current game of one profile and its file, "<folder>/<name>.game". Nothing a player saved
// is lost: a save replaces the file whole or leaves the old one, a file that reads damaged is
// set aside as "<name>.game.bad" for the screens to report (or, when it cannot be moved, left
// where it is for the player to replace knowingly), and one that cannot be opened at all is left
// where it is.
class GameFile {
public:
    // The games it makes and reads take their levels from `levels`, which outlives the file.
    GameFile(const std::string& folder, GameSession* session, const LevelMaker& levels);
    GameFile(const GameFile&) = delete;
    GameFile& operator=(const GameFile&) = delete;
    ~GameFile();

    static std::string path(const std::string& folder, const std::string& name);
    // Where a damaged file of this game was set aside.
    static std::string damaged_path(const std::string& folder, const std::string& name);
    bool exists(const std::string& name) const;

    // A new game of this name in place of the current one.
    void create(const std::string& name);
    // Whether the saved game of this name is now current. A damaged file is set aside when it
    // can be and no game stays open; a missing one leaves nothing behind.
    bool load(const std::string& name);
    // Why the last load left no game: the file was not there (none, or gone before it was read
    // or set aside), was there but could not be opened or read, or read damaged and was set
    // aside, or read damaged and could not be moved; kNone after a load that read.
    enum class Unread { kNone, kMissing, kUnopened, kDamaged, kDamagedUnmoved };
    Unread unread() const { return unread_; }
    // The last load failed on a file that is there but could not be opened or read.
    bool unopened() const { return unread_ == Unread::kUnopened; }
    // Writes the current game unless it is not saveable; false and logged when the file could
    // not be replaced, the old file kept.
    bool save();
    // Deletes the file and drops the game.
    void discard();
    // Drops the game; the file stays.
    void close();

    Game* game() const { return game_.get(); }
    bool has_game() const { return game_ != nullptr; }

private:
    std::string folder_;
    GameSession* session_;
    const LevelMaker& levels_;
    std::unique_ptr<Game> game_;
    std::string game_name_;
    Unread unread_ = Unread::kNone;
};

}  // namespace zelvo::kandrel
