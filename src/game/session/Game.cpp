/*
 * Keeps the state of one game across its levels and moves it to and from the game file.
 * start_level replaces the current level, tick drives it, and apply_location_result turns a
 * finished location into open map items, gold and bonuses before asking the session to save. The
 * level descriptions are built on demand from the game's path. Other objects reach the game
 * through a shared holder, which must be pointed at it on construction and loading and cleared on
 * destruction.
 */
#include "game/session/Game.h"

#include <exception>

#include "game/app/DataPaths.h"
#include "game/board/GameHolder.h"
#include "game/board/GameIo.h"
#include "game/levels/Level.h"
#include "game/levels/LevelFactory.h"
#include "game/session/GameSession.h"
#include "game/session/LevelDescriptions.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"
#include "zelvo/stream_ptr.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kVersion = 0;
constexpr const char* kAllItems = "all";

}  // namespace

// The statistics receive this game while it is still being built. That works for the listener list
// because listeners_ is declared before stat_ and so already exists.
Game::Game(const std::string& root, const std::string& name, GameSession* session)
    : holder_(std::make_shared<GameHolder>()),
      session_(session),
      stat_(*this),
      lives_(levels_xml_path(), name),
      root_(root),
      name_(name),
      path_(root + "/" + name) {
    holder_->set_game(this);
}

Game::~Game() {
    counters_.clear();
    opened_items_.clear();
    // The level goes while the holder still points here and the other members are alive. The
    // holder is cleared last, as others may share it and outlive the game.
    level_.reset();
    descriptions_.reset();
    holder_->set_game(nullptr);
}

bool Game::start_level(const std::string& location, int32_t index) {
    // The old level is gone before the new one is created, so a failure leaves no level at all.
    level_.reset();
    try {
        level_ = create_level(*this, location, index);
    } catch (const std::exception& e) {
        log_write_string(error_log(),
                         "No level " + std::to_string(index) + " of '" + location + "': " + e.what());
    }
    // The board is filled only once level_ is set, so code that runs during the filling can
    // already find the level through running_level. Exceptions from here are not caught.
    if (level_) level_->init_board();
    return level_ != nullptr;
}

BoardLevel* Game::running_level() const { return level_.get(); }

void Game::close_level() { level_.reset(); }

RunningLevel* Game::level_in_play() const { return level_.get(); }

const LevelDescriptions& Game::level_descriptions() {
    // A rebuild destroys the previous descriptions, so references taken from them must not be kept
    // across a change of path.
    if (!descriptions_ || descriptions_->game_path() != path_)
        descriptions_ = std::make_unique<LevelDescriptions>(path_, levels_xml_path());
    return *descriptions_;
}

bool Game::apply_location_result(const std::string& name) {
    const LocationDescription* location = nullptr;
    try {
        // The lookup comes before any change, so an unknown location leaves the game untouched.
        location = &level_descriptions().location(name);
    } catch (const zelvo::Exception& e) {
        // The levels file changed since the game was saved; the game goes on as it is.
        log_write_string(error_log(), "No result for location '" + name + "': " + e.what());
        return false;
    }
    // Closing comes before opening, so an item in both lists ends up open: disabling "all" and
    // enabling "b" leaves just "b" open.
    close_item(name);
    for (const std::string& item : location->disable) close_item(item);
    for (const std::string& item : location->enable) open_item(item);
    for (const std::string& kind : location->enable_bonuses) catalog_.enable(kind);
    if (!location->enable_bonuses.empty()) shop_news_ = true;
    if (location->money_prize != 0) stat_.set_gold(stat_.gold() + location->money_prize);
    for (const std::string& prize : location->bonus_prize) {
        // Each entry adds one bonus; a kind the catalog does not find is skipped.
        if (const Bonus* bonus = catalog_.find(prize)) inventory_.add(*bonus, 1);
    }
    if (session_) {
        if (!location->enable_mode.empty()) session_->enable_mode(location->enable_mode);
        // Saved last, so that the file holds every change made above.
        session_->save();
    }
    return true;
}

void Game::close_item(const std::string& name) {
    if (name == kAllItems)
        opened_items_.clear();
    else
        opened_items_.erase(name);
}

int32_t Game::levels_won(const std::string& location) const {
    // Uses find rather than indexing, so that asking about a location adds no counter to the saved
    // map.
    const auto found = counters_.find(location);
    return found == counters_.end() ? 0 : found->second;
}

void Game::tick(float dt) {
    if (tutorial_pause_) return;
    if (level_) level_->update(dt);
    stat_.add_play_time(dt);
}

// The order of the writes is the format: load reads the same fields in the same sequence, so a
// change here needs its match there.
void Game::save(zelvo::io::OStream& out) const {
    out.write_int32(kVersion);
    zelvo::io::stream::write_shared_ptr(out, holder_);
    out.write_string(root_);
    out.write_string(name_);
    out.write_string(path_);
    gameio::write_string_set(out, opened_items_);
    stat_.write(out);
    inventory_.write(out);
    catalog_.write(out);
    lives_.write(out);
    gameio::write_map(out, counters_, gameio::write_string, gameio::write_int);
    const int32_t position[2] = {map_position_.x, map_position_.y};
    out.write(position, sizeof position);
    out.write_bool(shop_news_);
    write_current_level(out, level_.get());
}

bool Game::read_place(zelvo::io::IStream& in) {
    // Read into locals, so that a refused record cannot alter this game's own names.
    std::string root;
    std::string name;
    std::string path;
    in.read_string(root);
    in.read_string(name);
    in.read_string(path);
    if (!in.good()) return false;
    // The name chooses where the scores are written and the path which levels are played: only
    // what this game itself would write is taken.
    if (root != root_ || name != name_ || path != root_ + "/" + name_) {
        gameio::fail(in, "The game file belongs to another game.");
        return false;
    }
    return true;
}

void Game::load(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    std::shared_ptr<GameHolder> holder = zelvo::io::stream::read_shared_ptr<GameHolder>(in);
    if (!holder) {
        gameio::fail(in, "The game file holds no game holder.");
        return;
    }
    // The old holder may still be shared elsewhere, so it is cleared before the one from the file
    // takes over.
    holder_->set_game(nullptr);
    holder_ = std::move(holder);
    holder_->set_game(this);
    if (!read_place(in)) return;
    gameio::read_string_set(in, opened_items_);
    stat_.read(in);
    inventory_.read(in);
    catalog_.read(in);
    lives_.read(in);
    gameio::read_map(in, counters_, gameio::read_string, gameio::read_int);
    int32_t position[2] = {0, 0};
    // The position changes only when both coordinates were read.
    if (in.read(position, sizeof position)) map_position_ = {position[0], position[1]};
    in.read_bool(shop_news_);
    level_.reset();
    // Comes last because the level is rebuilt against this game, whose statistics, bonuses and
    // lives have been read by now.
    level_ = read_current_level(in, *this);
}

}  // namespace zelvo::kandrel
