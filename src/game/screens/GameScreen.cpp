/*
 * Drives one level from its scene to its result. on_calculate() ticks the game, watches for a win
 * or a loss, and opens pending screens and tutorials. An end is first detected, then played out
 * until the board is still, and only then is the scene torn down and a result screen pushed. Modal
 * screens are kept in members, and on_activated() finds out from the ones that are set which has
 * just closed and what follows. The running, paused and finished flags decide whether a step does
 * anything.
 */
#include "game/screens/GameScreen.h"

#include <stdexcept>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/KeyboardEvents.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/StringPushButton.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/board/BoardManager.h"
#include "game/board/animations/FloatPointsController.h"
#include "game/controls/BoardControl.h"
#include "game/controls/FloatPointsControl.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/controls/MenuButton.h"
#include "game/levels/Level.h"
#include "game/screens/GameMenuScreen.h"
#include "game/screens/GameOverScreen.h"
#include "game/screens/LevelFailedScreen.h"
#include "game/screens/LevelStatScreen.h"
#include "game/screens/MessageScreen.h"
#include "game/screens/PauseScreen.h"
#include "game/session/Game.h"
#include "game/session/GameInactiveMode.h"
#include "game/session/GameSession.h"
#include "game/session/LevelDescriptions.h"
#include "zelvo/failure.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

const std::string kGameScreenPrefix = "root/game";
constexpr float kGameScreenFadeSeconds = 0.75f;
constexpr float kMillisecondsToSeconds = 0.001f;

}  // namespace

GameScreen::InputHandler::InputHandler(plinth::Control& parent, GameScreen* screen)
    : plinth::Control(parent, std::string()), screen_(screen) {}

// Takes key events of every kind; handle() then picks out the presses.
plinth::EventResult GameScreen::InputHandler::accepts(plinth::events::Event& event) {
    return dynamic_cast<plinth::KeyboardEvent*>(&event) != nullptr;
}

plinth::EventResult GameScreen::InputHandler::handle(plinth::events::Event& event) {
    auto* key = dynamic_cast<plinth::KeyPressEvent*>(&event);
    if (!key) return false;
    const bool ctrl = key->is_key_down(kCtrlKey);
    if (App::cheats_enabled()) {
        // F11 wins the level and Ctrl+F11 loses it. Only a flag is set here; check_complete() or
        // check_failed() picks it up in a later step, so a cheat takes the same path as a real
        // end.
        if (key->key() == kF11Key) {
            (ctrl ? screen_->cheat_fail_ : screen_->cheat_complete_) = true;
        } else if (key->key() == kGKey) {
            screen_->session_.game().stat().add_gold(ctrl ? -kCheatGold : kCheatGold);
        }
    }
    // Space pauses only if the event has no handler yet. The function returns false even for keys
    // it has used.
    if (key->key() == kSpaceKey && !event.handler()) screen_->pause();
    return false;
}

GameScreen::GameScreen(GameSession& session)
    : plinth::BasicScreen(session.app().screen_system(), kGameScreenPrefix),
      session_(session),
      decor_(plinth::skin()->image(kGameScreenPrefix + "/decor")),
      dt_(static_cast<float>(session.app().frame_time()) * kMillisecondsToSeconds),
      input_handler_(std::make_shared<InputHandler>(control(), this)),
      start_level_effect_(this, session.app()),
      fade_effect_(this, session.app(), kGameScreenFadeSeconds) {
    if (session_.game().level()) build_scene();
    // The callback captures this, so the destructor has to clear it.
    session_.app().set_focus_lost_callback([this] { pause(); });
}

GameScreen::~GameScreen() {
    Level* level = nullptr;
    try {
        level = session_.game().level();
    } catch (const std::logic_error&) {
        // The game has already gone, and its level's scene with it.
    }
    // The scene is destroyed only if it was built for the level the game holds now. After
    // tear_down_scene() scene_level_ is null, so the scene isn't destroyed twice.
    if (level && level == scene_level_) level->destroy_scene();
    session_.app().set_focus_lost_callback({});
}

void GameScreen::build_scene() {
    Level& level = *session_.game().level();
    scene_level_ = &level;
    background_ =
        plinth::skin()->find_image(kGameScreenPrefix + "/background/" + level.description().background);
    // The scene comes first, because the lines below use the level's board manager and board
    // control without a null check.
    level.create_scene(control());
    BoardManager& board = *level.board_manager();
    level.board_control()->set_rotate_filter(
        [this](BoardManager& manager, const CellList& cells) { return confirm_rotate_ill(manager, cells); });
    menu_button_ = std::make_unique<MenuButton>(control(), kGameScreenPrefix + "/menu_button");
    menu_button_->button().set_on_click([this] { open_game_menu(); });
    float_points_ = std::make_unique<FloatPointsControl>(control(), *board.float_points_controller());
    // The controller keeps a plain pointer to a control this screen owns, so tear_down_scene()
    // must detach it before the control goes.
    board.float_points_controller()->set_control(float_points_.get());
    fly_layer_ = std::make_unique<FlyFlowersEffectLayer>(control());
    level.create_effects(*fly_layer_);
    // A level that added no effects needs no layer.
    if (fly_layer_->is_empty()) fly_layer_.reset();
}

void GameScreen::draw(Plinth::Graphics& g) {
    if (background_.GetImage()) g.DrawImageAt(background_.GetImage(), 0, 0);
    g.DrawImageAt(decor_.GetImage(), 0, 0);
}

plinth::PushScreenEffect* GameScreen::create_push_effect() {
    if (no_push_effect_) return nullptr;
    // A map picture set on the zoom effect selects it; otherwise the screen fades in.
    if (start_level_effect_.image()) return &start_level_effect_;
    return &fade_effect_;
}

void GameScreen::on_calculate() {
    plinth::BasicScreen::on_calculate();
    // running_ is cleared while the menu, a message or a result is open, and paused_ belongs to
    // the pause screen alone.
    if (!running_ || paused_ || !control().is_visible()) return;
    Game& game = session_.game();
    game.tick(dt_);
    // The board's leave callback only sets this flag. The level is torn down and closed here,
    // after the tick, and not from within the callback.
    if (leave_done_) {
        leave_done_ = false;
        finished_ = true;
        on_level_complete();
    }
    if (finished_) return;
    // A win is checked first. Once it is detected check_failed() returns early, so a level that is
    // both won and lost in one step counts as won.
    check_complete();
    check_failed();
    // check_failed() may have closed the level, so it is asked for again and may be null.
    Level* level = game.level();
    if (!level) return;
    // The arrival starts in the first step that runs, not when the scene is built, and happens
    // once for this screen.
    if (!first_step_done_) {
        first_step_done_ = true;
        level->start_board_arrival();
    }
    GameInactiveMode pending = level->pending_screen(session_);
    inactive_mode_ = pending.empty() ? nullptr : std::make_shared<GameInactiveMode>(std::move(pending));
    if (inactive_mode_) {
        inactive_mode_->show(*framework_system());
        // The level stands still until on_activated() closes the mode.
        running_ = false;
    }
    // New tutorials are not started while one is held or once the win has been detected.
    if (!tutorial_screen_ && !complete_detected_) {
        tutorial_screen_ = level->start_tutorials(session_);
        if (tutorial_screen_) framework_system()->push_modal_screen(tutorial_screen_.get());
    }
}

bool GameScreen::board_busy() const {
    const BoardManager* board = session_.game().level()->board_manager();
    if (!board) return false;
    // Points still floating count as busy too, so a result waits for them to finish. Without a
    // board nothing is pending.
    return board->arrivals_pending() > 0 || board->falls_pending() > 0 || board->removals_pending() > 0 ||
           board->has_float_points();
}

// Shared by win and loss, and called again in each step. The first call with seen set locks the
// selection and starts the finish effect; later calls wait until the board is quiet and the effect
// is done. The callback keeps a reference to effect_done, so the caller must pass a member and not
// a local.
bool GameScreen::end_played_out(Level& level, bool seen, bool& detected, bool& effect_done, bool failed) {
    if (!detected) {
        if (!seen) return false;
        detected = true;
        if (level.board_control()) level.board_control()->disable_selection();
        level.finish(
            control(), [&effect_done] { effect_done = true; }, failed);
    }
    return !board_busy() && effect_done;
}

void GameScreen::check_complete() {
    Level* level = session_.game().level();
    // leave_started_ keeps the board from being sent away again in the steps between leave_board()
    // and its callback.
    if (failed_detected_ || leave_started_ || !level) return;
    // Once the end is seen the level is not asked again.
    const bool seen = complete_detected_ || level->is_complete() || cheat_complete_;
    if (!end_played_out(*level, seen, complete_detected_, complete_effect_done_, false)) return;
    leave_started_ = true;
    level->leave_board([this] { leave_done_ = true; });
}

void GameScreen::check_failed() {
    Level* level = session_.game().level();
    if (complete_detected_ || !level) return;
    // As with the win, the level isn't asked again once the loss is detected.
    const bool seen = failed_detected_ || level->is_failed() || cheat_fail_;
    if (!end_played_out(*level, seen, failed_detected_, fail_effect_done_, true)) return;
    finished_ = true;
    on_level_failed();
}

void GameScreen::tear_down_scene() {
    Level& level = *session_.game().level();
    // Detached before the control is destroyed in the next step, so the controller holds no
    // dangling pointer.
    if (BoardManager* board = level.board_manager()) board->float_points_controller()->set_control(nullptr);
    float_points_.reset();
    fly_layer_.reset();
    if (menu_button_) menu_button_->hide();
    level.destroy_scene();
    scene_level_ = nullptr;
}

void GameScreen::on_level_complete() {
    tear_down_scene();
    cheat_complete_ = false;
    running_ = false;
    Game& game = session_.game();
    // Location, index and statistics are copied out, since they are still needed after
    // close_level().
    const std::string location = game.level()->location_name();
    const int32_t index = game.level()->index();
    const LevelStat stat = game.level()->stat();
    game.count_level_won(location);
    game.close_level();
    // The statistics join the game's before the location's result saves it.
    game.stat().add_level_stat(stat);
    bool last = false;
    try {
        // The index counts from 0: in a location of 5 levels the last has index 4, and 4 + 1
        // equals the count. If the lookup throws, last stays false and the location is treated as
        // having more levels.
        last = game.level_descriptions().level_count(location) == index + 1;
    } catch (const zelvo::Exception& e) {
        // The levels file no longer holds the location: nothing to apply, the map goes on.
        log_write_string(game_log(), "No levels of '" + location + "': " + e.what());
    }
    if (last) game.apply_location_result(location);
    completed_location_ = location;
    more_levels_ = !last;
    stat_screen_ = std::make_unique<LevelStatScreen>(session_.app(), stat);
    framework_system()->push_modal_screen(stat_screen_.get());
}

void GameScreen::on_level_failed() {
    tear_down_scene();
    cheat_fail_ = false;
    running_ = false;
    Game& game = session_.game();
    // The life goes before the count is read, so failing with one life left gives 0 and leads to
    // the game over screen.
    game.lives().lose_one();
    const int32_t lives_left = game.lives().count();
    const LevelStat stat = game.level()->stat();
    // Added before the game over screen is built, so its totals include the failed level.
    game.stat().add_level_stat(stat);
    if (lives_left <= 0) {
        game_over_screen_ = std::make_unique<GameOverScreen>(session_.app(), game.stat());
        framework_system()->push_modal_screen(game_over_screen_.get());
    } else {
        failed_screen_ = std::make_unique<LevelFailedScreen>(session_.app(), stat, lives_left);
        framework_system()->push_modal_screen(failed_screen_.get());
    }
    // The level is closed last; the failed screen was given the copied statistics.
    game.close_level();
}

// Also runs when a modal screen above closes. The order of the checks matters: a wish to leave
// from the menu ends the function early, and the pending pop is tested before the results are
// handled.
void GameScreen::on_activated() {
    log_write(game_log(), "GameScreen::on_activated");
    plinth::BasicScreen::on_activated();
    tutorial_screen_.reset();
    if (pause_screen_) {
        pause_screen_.reset();
        paused_ = false;
    }
    if (message_screen_) {
        running_ = true;
        message_screen_.reset();
    }
    if (menu_screen_) {
        running_ = true;
        if (menu_screen_->exit_requested()) {
            session_.request_exit_to_menu(true);
            // Returns at once, since this screen is now off the stack and nothing below should act
            // on it.
            pop_with_map();
            return;
        }
        menu_screen_.reset();
    }
    // close_result_screens() sets this flag further down, so the pop waits for the next
    // activation, when the location's dialog has closed.
    if (pop_pending_) {
        pop_pending_ = false;
        framework_system()->pop_screen();
    }
    close_result_screens();
    if (inactive_mode_) {
        inactive_mode_->close();
        inactive_mode_.reset();
        running_ = true;
    }
}

void GameScreen::close_result_screens() {
    if (stat_screen_) {
        stat_screen_.reset();
        session_.open_location_after_level(completed_location_, more_levels_);
        // The location's dialog lies over this screen now; this screen goes when it closes.
        pop_pending_ = true;
    } else if (failed_screen_) {
        // Failing with lives left removes only this screen, so the one below it comes back.
        failed_screen_.reset();
        framework_system()->pop_screen();
    }
    if (game_over_screen_) {
        game_over_screen_.reset();
        // A finished game takes the screen below along, and the session ends the game after both
        // pops.
        pop_with_map();
        session_.finish_game();
    }
}

void GameScreen::pop_with_map() {
    plinth::ScreenSystem& screens = *framework_system();
    // Looked up before the first pop changes the depth. At depth 2 this is index 0; at depth 1
    // there is nothing below.
    screens::Screen* below = screens.depth() >= 2 ? screens.screen_at(screens.depth() - 2) : nullptr;
    screens.pop_screen();
    // Named: a second plain pop would name this screen again.
    if (below) screens.pop_screen(below);
}

void GameScreen::pause() {
    // Losing focus and pressing Space both end up here. With another screen on top or a pause
    // already open, the call does nothing.
    if (framework_system()->top_screen() != this || paused_) return;
    Level* level = session_.game().level();
    if (!level || !level->pausable()) return;
    pause_screen_ = std::make_unique<PauseScreen>(framework_system());
    framework_system()->push_modal_screen(pause_screen_.get());
    paused_ = true;
}

void GameScreen::open_game_menu() {
    menu_screen_ = std::make_unique<GameMenuScreen>(session_);
    framework_system()->push_modal_screen(menu_screen_.get());
    // Game time stops while the menu is open; on_activated() starts it again if the player
    // returns.
    running_ = false;
}

// Asks before a rotation and returns false at once, without waiting for the answer. The rotation
// runs later from the message's callback, and only on Yes.
bool GameScreen::confirm_rotate_ill(BoardManager& board, const CellList& cells) {
    const std::string text = plinth::skin()->text("root/rotate_ill_warning/@text");
    BoardManager* manager = &board;
    // The cells are captured by copy, since the caller's list may be gone by the time the player
    // answers. The board is held by pointer and must still exist then.
    message_screen_ = std::make_unique<MessageScreen>(session_.app(), MessageScreen::kYesNoButtons, text,
                                                      [manager, cells](MessageScreen::ButtonType answer) {
                                                          if (answer == MessageScreen::kYes)
                                                              manager->rotate(cells);
                                                      });
    framework_system()->push_modal_screen(message_screen_.get());
    running_ = false;
    return false;
}

}  // namespace zelvo::kandrel
