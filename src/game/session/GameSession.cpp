#include "game/session/GameSession.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/board/LevelStat.h"
#include "game/session/Game.h"
#include "game/session/GameFile.h"
#include "game/session/GameMap.h"
#include "game/session/RunningLevel.h"
#include "game/session/SessionScreens.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kAdventure = "adventure";
constexpr const char* kSurvival = "survival";
// The first location of a new adventure.
constexpr const char* kFirstLocation = "prehistory";
constexpr const char* kDamagedGameText = "root/damaged_game/@text";
// A damaged game that could not be set aside: it stays, and a new game will replace it.
constexpr const char* kDamagedUnmovedGameText = "root/damaged_game/@unmoved";
constexpr const char* kUnopenedGameText = "root/unopened_game/@text";
constexpr const char* kVanishedGameText = "root/vanished_game/@text";
// What a save point could not write, as the player is told it.
constexpr const char* kUnsavedProgressText = "root/unsaved/@progress";
constexpr const char* kUnsavedScoresText = "root/unsaved/@scores";
constexpr const char* kUnsavedAllText = "root/unsaved/@all";
constexpr const char* kUnsavedLeavingText = "root/unsaved/@leaving";
// Thrown as it stands: only a programming error gives another result.
constexpr const char* kUnknownResult = "Unknown new or continue game result";

// A finished game's result, waiting for the main menu.
struct HighScoresData {
    std::string table;
    int32_t score = 0;
    // The row the score took, or -1.
    int32_t rank = -1;
};

// What of the player's the save points write, one bit each.
enum Unsaved : unsigned { kNothingUnsaved = 0, kProgress = 1, kScores = 2 };

// The notice of what a save could not write. Leaving, the run ends once it closes: a progress not
// saved is told without the word to play on.
const char* unsaved_text(unsigned what, bool leaving) {
    if (what == kScores) return kUnsavedScoresText;
    if (leaving) return kUnsavedLeavingText;
    return what == kProgress ? kUnsavedProgressText : kUnsavedAllText;
}

// The game's trace lines name the kinds with a capital.
std::string title(const std::string& game_name) { return game_name == kAdventure ? "Adventure" : "Survival"; }

}  // namespace

// The members go in the reverse order: the result, the user, the screens, the game file, the
// user list and what made the screens last.
struct GameSession::Impl {
    App* app = nullptr;
    const LevelMaker* levels = nullptr;
    std::unique_ptr<SessionScreens> screens;
    std::unique_ptr<UserList> users;
    std::unique_ptr<GameFile> game_file;
    std::unique_ptr<GameMap> map_screen;
    std::unique_ptr<plinth::BasicScreen> question;
    // The notice of a saved game that could not be read.
    std::unique_ptr<plinth::BasicScreen> notice;
    // What the save points could not write, not yet told (Unsaved bits), and what was told in
    // this run: each is told once while the player plays on.
    unsigned unsaved = kNothingUnsaved;
    unsigned told_unsaved = kNothingUnsaved;
    // What the latest save could not write, told or not: a player who leaves learns of it anyway,
    // since nothing saves after it.
    unsigned last_unsaved = kNothingUnsaved;
    std::unique_ptr<plinth::BasicScreen> unsaved_notice;
    // The player answered the question about a saved game: it was there when asked.
    bool save_offered = false;
    std::shared_ptr<User> user;
    std::shared_ptr<HighScoresData> pending;
    bool exit_to_menu = false;
};

GameSession::GameSession() : impl_(std::make_unique<Impl>()) {}

GameSession::GameSession(App& app, std::unique_ptr<SessionScreens> screens, const LevelMaker& levels)
    : impl_(std::make_unique<Impl>()) {
    impl_->app = &app;
    impl_->levels = &levels;
    impl_->screens = std::move(screens);
    impl_->users = std::make_unique<UserList>();
}

GameSession::~GameSession() {
    // The last save runs while the program ends: a failure is logged, never let out.
    try {
        save();
    } catch (const std::exception& e) {
        try {
            log_write_string(game_log(), std::string("The last save failed: ") + e.what());
        } catch (...) {}
    } catch (...) {
        try {
            log_write_string(game_log(), "The last save failed.");
        } catch (...) {}
    }
}

App& GameSession::app() { return *impl_->app; }
UserList& GameSession::users() const { return *impl_->users; }
std::shared_ptr<User> GameSession::current_user() const { return impl_->user; }
bool GameSession::has_game() const { return open_game() != nullptr; }
Game* GameSession::open_game() const { return impl_->game_file ? impl_->game_file->game() : nullptr; }

Game& GameSession::game() {
    Game* g = open_game();
    if (!g) throw std::logic_error("No game is open.");
    return *g;
}

SessionScreens& GameSession::screens() const {
    if (!impl_->screens) throw std::logic_error("The session has no screens.");
    return *impl_->screens;
}

const LevelMaker& GameSession::levels() const {
    if (!impl_->levels) throw std::logic_error("The session has no level kinds.");
    return *impl_->levels;
}

void GameSession::set_user(std::shared_ptr<User> user) {
    // Asked first: a session that cannot open the user's games stays as it was.
    const LevelMaker* levels = user ? &this->levels() : nullptr;
    impl_->game_file.reset();
    impl_->user = std::move(user);
    if (!impl_->user) return;
    impl_->game_file = std::make_unique<GameFile>(impl_->user->folder(), this, *levels);
    // A save point: a profile made again or a new one is written at once, and a folder that takes
    // no writes is told on the next screen, before anything is played in it.
    save();
}

void GameSession::request_exit_to_menu(bool exit) { impl_->exit_to_menu = exit; }
bool GameSession::exit_to_menu_requested() const { return impl_->exit_to_menu; }

void GameSession::play_adventure() { play(kAdventure); }
void GameSession::play_survival() { play(kSurvival); }

std::function<void(bool)> GameSession::starter(const std::string& game_name) {
    if (game_name == kAdventure) return [this](bool new_game) { start_adventure(new_game); };
    return [this](bool new_game) { start_survival(new_game); };
}

void GameSession::play(const std::string& game_name) {
    if (!impl_->game_file) return;
    if (!impl_->game_file->exists(game_name)) {
        starter(game_name)(true);
        return;
    }
    auto start = starter(game_name);
    impl_->question = screens().make_new_or_continue(
        app(), [this, start](int32_t result) { on_new_or_continue(result, start); });
    app().screen_system()->push_modal_screen(impl_->question.get());
}

void GameSession::on_new_or_continue(int32_t result, const std::function<void(bool)>& starter) {
    switch (result) {
        case SessionScreens::kNewGame: starter(true); return;
        case SessionScreens::kContinue:
            impl_->save_offered = true;
            starter(false);
            impl_->save_offered = false;
            return;
        case SessionScreens::kReturn: return;
        default: throw kUnknownResult;
    }
}

void GameSession::push_new_map() {
    impl_->map_screen.reset();
    impl_->map_screen = screens().make_map(*this);
    app().screen_system()->push_screen(&impl_->map_screen->screen());
}

void GameSession::start_new_game(const std::string& game_name) {
    log_write_string(game_log(), "create new " + title(game_name) + " Game");
    HighScoreTable& table = high_scores(game_name);
    table.clear_in_game_flag(impl_->user->name());
    if (!table.saved()) note_unsaved(kScores);
    impl_->game_file->create(game_name);
    push_new_map();
}

bool GameSession::continue_game(const std::string& game_name) {
    log_write_string(game_log(), "Attempt to load " + game_name + " game");
    const bool saved = impl_->save_offered || impl_->game_file->exists(game_name);
    if (impl_->game_file->load(game_name)) {
        log_write_string(game_log(), title(game_name) + " game loaded");
        return true;
    }
    log_write_string(game_log(), title(game_name) + " game NOT loaded");
    // The file was there: the player learns why the game did not go on.
    if (saved) tell_unread_game(impl_->game_file->unread());
    return false;
}

std::unique_ptr<plinth::BasicScreen> GameSession::push_notice(const char* text_id) {
    plinth::Skin* s = plinth::skin();
    std::unique_ptr<plinth::BasicScreen> notice =
        screens().make_notice(app(), s ? s->text(text_id) : text_id);
    app().screen_system()->push_modal_screen(notice.get());
    return notice;
}

void GameSession::tell_unread_game(GameFile::Unread why) {
    const char* id = why == GameFile::Unread::kMissing          ? kVanishedGameText
                     : why == GameFile::Unread::kUnopened       ? kUnopenedGameText
                     : why == GameFile::Unread::kDamagedUnmoved ? kDamagedUnmovedGameText
                                                                : kDamagedGameText;
    impl_->notice.reset();
    impl_->notice = push_notice(id);
}

void GameSession::note_unsaved(unsigned what) {
    impl_->last_unsaved |= what;
    impl_->unsaved |= what & ~impl_->told_unsaved;
}

bool GameSession::tell_unsaved(bool leaving) {
    const unsigned untold = std::exchange(impl_->unsaved, kNothingUnsaved);
    const unsigned what = untold | (leaving ? impl_->last_unsaved : kNothingUnsaved);
    if (what == kNothingUnsaved) return false;
    impl_->told_unsaved |= what;
    impl_->unsaved_notice.reset();
    impl_->unsaved_notice = push_notice(unsaved_text(what, leaving));
    return true;
}

void GameSession::start_adventure(bool new_game) {
    if (!impl_->game_file) return;
    if (new_game) {
        start_new_game(kAdventure);
        open_game()->open_item(kFirstLocation);
        impl_->map_screen->set_pending_location(kFirstLocation, false);
    } else if (continue_game(kAdventure)) {
        const Game::MapPosition at = open_game()->map_position();
        push_new_map();
        impl_->map_screen->set_view_center({at.x, at.y});
    }
    if (impl_->map_screen) impl_->map_screen->screen().set_visible(true);
}

void GameSession::start_survival(bool new_game) {
    if (!impl_->game_file) return;
    if (new_game) {
        start_new_game(kSurvival);
        // The survival game has one location of its name with one level.
        open_game()->start_level(kSurvival, 0);
        open_game()->catalog().enable_all();
    } else if (continue_game(kSurvival)) {
        push_new_map();
    }
    // Survival plays on a map that is never seen: it only drives the flow.
    if (impl_->map_screen) impl_->map_screen->screen().hide();
}

int32_t GameSession::running_score() const {
    Game& g = *open_game();
    int64_t points = g.stat().total_points();
    int64_t gold = g.stat().total_gold();
    // The level in progress counts as if it ended now; the game's own totals are left alone.
    if (RunningLevel* level = g.level_in_play()) {
        points += level->stat().points();
        gold += level->stat().gold();
    }
    return GameStat::score_of(points, gold);
}

void GameSession::save() {
    impl_->last_unsaved = kNothingUnsaved;
    if (!impl_->user) return;
    bool progress_kept = impl_->users->save_user(*impl_->user);
    Game* g = open_game();
    if (g && impl_->map_screen) {
        const plinth::Point center = impl_->map_screen->view_center();
        g->set_map_position({center.x, center.y});
    }
    // A game that is not saveable is left unwritten on purpose.
    if (!impl_->game_file->save() && g && g->saveable()) progress_kept = false;
    if (!progress_kept) note_unsaved(kProgress);
    if (!g) return;
    HighScoreTable& table = high_scores(g->name());
    table.add(HighScoreEntry{impl_->user->name(), running_score(), true});
    if (!table.saved()) note_unsaved(kScores);
}

void GameSession::finish_game() {
    Game* g = open_game();
    if (!g || !impl_->user) return;
    const int32_t score = g->stat().final_score();
    impl_->pending = std::make_shared<HighScoresData>(HighScoresData{g->name(), score, -1});
    HighScoreTable& table = high_scores(g->name());
    impl_->pending->rank = table.add(HighScoreEntry{impl_->user->name(), score, false});
    if (!table.saved()) note_unsaved(kScores);
    // The map may paint once more before its pop is applied; its numbers read the game's record.
    if (impl_->map_screen) impl_->map_screen->screen().hide();
    impl_->game_file->discard();
}

std::unique_ptr<plinth::BasicScreen> GameSession::take_high_scores_screen() {
    if (!impl_->pending) return nullptr;
    const std::shared_ptr<HighScoresData> result = std::move(impl_->pending);
    return screens().make_high_scores(app(), result->table, result->rank, result->score);
}

void GameSession::enable_mode(const std::string& mode) {
    if (impl_->user) impl_->user->add_mode(mode);
    if (impl_->map_screen) impl_->map_screen->set_pending_mode_message(mode);
}

void GameSession::close_game() {
    impl_->map_screen.reset();
    if (impl_->game_file) impl_->game_file->close();
}

void GameSession::open_location_after_level(const std::string& location, bool answer) {
    if (impl_->map_screen) impl_->map_screen->open_location_after_level(location, answer);
}

}  // namespace zelvo::kandrel
