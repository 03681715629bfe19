#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/board/BoardGame.h"
#include "game/board/BonusCatalog.h"
#include "game/board/BonusInventory.h"
#include "game/board/GameEvents.h"
#include "game/session/GameStat.h"
#include "game/session/Lives.h"

namespace zelvo::kandrel {

class GameHolder;
class GameSession;
class Level;
class LevelDescriptions;
class RunningLevel;

}  // namespace zelvo::kandrel

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

// What of one game outlives a level: the board-event listeners, the statistics, the bonuses and
// the level in progress. Declared here with what the board, the combs and the bonuses reach.
class Game : public BoardGame {
public:
    // The statistics join the listeners first; the holder points at this game.
    Game(const std::string& root, const std::string& name, GameSession* session);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    virtual ~Game();

    const std::shared_ptr<GameHolder>& holder() const { return holder_; }
    GameEvents& listeners() override { return listeners_; }
    GameStat& stat() { return stat_; }
    BonusInventory& inventory() { return inventory_; }
    BonusCatalog& catalog() { return catalog_; }
    // None between levels.
    Level* level() const { return level_.get(); }

    // What the board's managers and combs reach.
    void add_gold(int32_t gold) override { stat_.add_gold(gold); }
    BoardLevel* running_level() const override;
    // The same level, as the session's own code sees it.
    RunningLevel* level_in_play() const;
    const std::string& name() const { return name_; }
    Lives& lives() { return lives_; }
    // Null for a game played without a session.
    GameSession* session() const { return session_; }

    // The game file's record after the stream header. Reading replaces the sets, the map and
    // the level in progress; a saved level today's levels file no longer holds is dropped, the
    // game kept. A record of another game's name or levels node, or a value out of its range,
    // fails the stream. Saving lands the level's comb flights first.
    void save(zelvo::io::OStream& out) const;
    void load(zelvo::io::IStream& in);

    // The level of the location at `index` becomes current, its board filled, in place of the
    // previous one. False, and no level, when the game's levels file has no such level (logged).
    virtual bool start_level(const std::string& location, int32_t index);
    void close_level();
    // Built on first use and again when the game's path has changed.
    const LevelDescriptions& level_descriptions();
    // Opens and closes the map items, gives the prizes and the bonus kinds of a finished
    // location, then saves. A location today's levels file lacks changes nothing: logged, false.
    bool apply_location_result(const std::string& location);
    // Play time grows between levels too, but not while a tutorial holds the game.
    void tick(float dt);

    void open_item(const std::string& name) { opened_items_.insert(name); }
    bool is_open(const std::string& name) const { return opened_items_.count(name) != 0; }
    // "all" closes every item.
    void close_item(const std::string& name);
    const std::set<std::string>& opened_items() const { return opened_items_; }

    // The count after this win; a location never won starts at 0.
    int32_t count_level_won(const std::string& location) { return ++counters_[location]; }
    int32_t levels_won(const std::string& location) const;

    struct MapPosition {
        int32_t x = 0;
        int32_t y = 0;
    };
    MapPosition map_position() const { return map_position_; }
    void set_map_position(MapPosition position) { map_position_ = position; }
    void set_tutorial_pause(bool pause) { tutorial_pause_ = pause; }
    void clear_tutorial_pause() { tutorial_pause_ = false; }
    bool saveable() const { return saveable_; }
    void set_saveable(bool saveable) { saveable_ = saveable; }
    bool shop_news() const { return shop_news_; }
    void clear_shop_news() { shop_news_ = false; }

protected:
    // Reads root, name and path, which must be this game's own.
    bool read_place(zelvo::io::IStream& in);

    std::shared_ptr<GameHolder> holder_;
    GameSession* session_;
    GameEvents listeners_;
    GameStat stat_;
    BonusInventory inventory_;
    BonusCatalog catalog_;
    Lives lives_;
    // Destroyed before the statistics and the listener list it has joined.
    std::unique_ptr<LevelDescriptions> descriptions_;
    std::unique_ptr<Level> level_;
    std::string root_;
    std::string name_;
    std::string path_;
    MapPosition map_position_;
    bool tutorial_pause_ = false;
    bool saveable_ = true;
    bool shop_news_ = false;
    std::set<std::string> opened_items_;
    std::map<std::string, int32_t> counters_;
};

}  // namespace zelvo::kandrel
