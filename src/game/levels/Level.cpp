/*
 * Holds what the level kinds share: the board, its illness and death counts, the scene controls,
 * the comb flights and the saved state. create_scene() builds the controls and places the board
 * off screen; create_effects() comes after it, since comb flights need the bouquets control. From
 * then on update() drives everything: it runs effects, lets the board manager work, slides the
 * board in or out and fires the callbacks stored by finish() and leave_board(). Subclasses join in
 * through hooks such as tick(), create_level_controls() and board_moved().
 */
#include "game/levels/Level.h"

#include <algorithm>
#include <climits>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/BoardManager.h"
#include "game/board/ButterflyManager.h"
#include "game/board/CellSkin.h"
#include "game/board/CellView.h"
#include "game/board/CellViews.h"
#include "game/board/Comb.h"
#include "game/board/CombsManager.h"
#include "game/board/GameIo.h"
#include "game/board/GameSound.h"
#include "game/board/animations/FlyCombController.h"
#include "game/board/animations/GatherEffectController.h"
#include "game/board/animations/GetGoldEffectController.h"
#include "game/controls/BackBoardControl.h"
#include "game/controls/BoardControl.h"
#include "game/controls/BouquetsControl.h"
#include "game/controls/BuyerRecord.h"
#include "game/controls/DeadLimitControl.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/controls/GameStatControl.h"
#include "game/controls/LevelCompleteEffectControl.h"
#include "game/controls/LivesControl.h"
#include "game/controls/SelectBonusControl.h"
#include "game/controls/StarExplosionControl.h"
#include "game/levels/LevelEffects.h"
#include "game/levels/LevelTutorialChain.h"
#include "game/session/Game.h"
#include "game/session/GameInactiveMode.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kLevelVersion = 0;
// The board slides in by this many pixels a step and out by half as many.
constexpr int kArrivalStep = 100;
constexpr int kLeaveStep = 50;
// A flown comb lands at this share of its size.
constexpr float kCombEndScale = 0.4f;
// More buyers than places cannot be restored.
constexpr int32_t kMaxSavedBuyers = BouquetsControl::kPlaces;

// Turns the row-by-row map into a mask indexed by column and then row. Negative sizes give an
// empty mask.
Level::ArrivalMask build_arrival_mask(const BoardMap& map) {
    Level::ArrivalMask mask(static_cast<size_t>(std::max(map.width, 0)));
    for (int32_t c = 0; c < map.width; ++c) {
        mask[c].resize(static_cast<size_t>(std::max(map.height, 0)));
        for (int32_t r = 0; r < map.height; ++r) {
            // On a map 8 wide, column 2 of row 1 is at 2 + 1 * 8 = 10. An index past the end of a
            // short cell list reads as 0, so no flower may arrive there.
            const size_t at =
                static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(map.width);
            const int32_t flags = at < map.cells.size() ? map.cells[at] : 0;
            // Every board cell of the top row is fed from above; lower ones only where marked.
            mask[c][r] = r == 0 ? flags != 0 : (flags & cell_arrival_point) != 0;
        }
    }
    return mask;
}

zelvo::plinth::Point point_sum(zelvo::plinth::Point a, zelvo::plinth::Point b) {
    return {a.x + b.x, a.y + b.y};
}

}  // namespace

Level::Level(Game& game, const LevelDescription& description)
    : description_(description),
      game_(&game),
      arrival_mask_(build_arrival_mask(description.board)),
      location_name_(description.location_name),
      index_(description.index),
      turns_to_ill_(description.turns_to_ill),
      dec_turns_(description.dec_turns),
      dead_limit_(description.dead_limit),
      butterflies_(std::make_unique<ButterflyManager>(game, description.butterfly)),
      combs_(std::make_unique<CombsManager>(game.listeners(), description.combs)),
      tutorials_(std::make_unique<LevelTutorialChain>(*this)) {
    game_->listeners().add_listener(this);
}

// Controls go before what they were built on: the bonus control refers to the board control, and
// the board control to the board manager, so the manager is released last.
Level::~Level() {
    game_->listeners().remove_listener(this);
    select_bonus_control_.reset();
    dead_limit_control_.reset();
    game_stat_control_.reset();
    bouquets_control_.reset();
    lives_control_.reset();
    board_control_.reset();
    back_board_.reset();
    complete_effect_.reset();
    win_burst_.reset();
    board_manager_.reset();
}

void Level::play(const char* key) { play_game_sound(key); }

// Does nothing while there is no scene, because the cell views belong to the board manager.
void Level::refresh_view(const CellIndex& cell) {
    if (board_manager_) board_manager_->views().at(cell).refresh_image();
}

void Level::set_board_manager(std::unique_ptr<BoardManager> manager) { board_manager_ = std::move(manager); }

void Level::on_cell_rotated(BoardManager& board, const CellIndex& at) {
    // Speeds up illness as play goes on. With dec_turns_ at 10, each tenth call lowers
    // turns_to_ill_ by one, down to 1; zero turns this off.
    if (dec_turns_ != 0 && ++rotated_count_ >= dec_turns_) {
        rotated_count_ = 0;
        turns_to_ill_ = std::max(turns_to_ill_ - 1, 1);
    }
    Cell& cell = board.views().at(at).cell();
    if (cell.state() != state_dead && cell.type() != cell_grass) cell.add_age();
    // The two branches exclude each other, so one rotation moves a flower at most one stage, from
    // normal to ill or from ill to dead. With turns_to_ill_ at 5, a normal flower falls ill on the
    // call that brings its age to 5.
    if (cell.state() == state_normal && cell.age() >= turns_to_ill_) {
        play("/board/ill");
        cell.set_state(state_ill);
        board.views().at(at).refresh_image();
        tutorials_->flower_fell_ill(at);
    } else if (cell.state() == state_ill && cell.age() >= turns_to_ill_) {
        ++dead_count_;
        tutorials_->flower_died();
        if (dead_limit_control_) dead_limit_control_->add_dead();
        play("/board/dead");
        cell.set_state(state_dead);
        board.views().at(at).refresh_image();
    }
}

void Level::on_cell_removed(BoardManager& board, const CellIndex& cell) {
    // Reads the state of the cell being removed, so this must run while the cell still has it. A
    // dead flower leaving the board gives back one place under the limit.
    if (board.cells().at(cell).state() != state_dead) return;
    --dead_count_;
    if (dead_limit_control_) dead_limit_control_->remove_dead();
}

// Redraws the comb's cells into one image, flies it to the buyer and hands the comb over on
// landing. Without comb flights it returns early, and the comb then stays with combs_.
void Level::on_comb(BoardManager& board, const std::shared_ptr<Comb>& comb, const CellList& cells) {
    if (!comb_flights_ || !comb || cells.empty()) return;
    // Starts at the largest value so that the first cell sets both coordinates; the result is the
    // top-left corner of the cells' bounding box.
    zelvo::plinth::Point origin{INT_MAX, INT_MAX};
    for (const CellIndex& at : cells) {
        const CellView& view = board.views().at(at);
        origin.x = std::min(origin.x, view.x());
        origin.y = std::min(origin.y, view.y());
    }
    const float scale = Comb::comb_scale();
    const float divisor = scale > 0 ? scale : 1.0f;
    auto image = std::make_shared<Plinth::MemoryImage>();
    // The comb's own size is scaled down, so dividing restores full size, and adding 0.5 rounds. A
    // width of 60 at scale 0.5 gives 120. At least one pixel is kept in each direction.
    image->Allocate(std::max(1, static_cast<int>(static_cast<float>(comb->width()) / divisor + 0.5f)),
                    std::max(1, static_cast<int>(static_cast<float>(comb->height()) / divisor + 0.5f)));
    image->ClearPixels();
    {
        // The inner scope ends the drawing context before the image is passed to the flight.
        Plinth::Graphics g(image.get());
        for (const CellIndex& at : cells) {
            const CellView& view = board.views().at(at);
            if (view.image()) g.DrawImageAt(view.image(), view.x() - origin.x, view.y() - origin.y);
        }
    }
    const zelvo::plinth::Point start = point_sum(skin().board_origin(), origin);
    // An image 120 wide lands 48 wide. Half of that is later taken from the buyer's point to
    // centre the landing.
    const zelvo::plinth::Point end_size{
        static_cast<int>(static_cast<float>(image->GetWidth()) * kCombEndScale + 0.5f),
        static_cast<int>(static_cast<float>(image->GetHeight()) * kCombEndScale + 0.5f)};
    zelvo::plinth::Point target{0, 0};
    if (bouquets_control_) target = bouquets_control_->buyer_point(comb);
    target = {target.x - end_size.x / 2, target.y - end_size.y / 2};
    BouquetsControl* buyers = bouquets_control_.get();
    // The lambda's shared pointer keeps the comb alive after it is removed from combs_ below. The
    // raw pointer is followed only if it still equals the control the level owns.
    comb_flights_->fly(image, start, target, end_size, [this, buyers, comb] {
        // The control may have finished while the comb flew.
        if (buyers && bouquets_control_.get() == buyers) buyers->deliver(comb);
    });
    tutorials_->comb_sent(comb, cells);
    combs_->remove(comb);
}

void Level::on_butterfly_placed(BoardManager&, const CellIndex& cell) { tutorials_->butterfly_placed(cell); }

bool Level::scores_single_point(const CellIndex&) { return true; }

GameInactiveMode Level::pending_screen(GameSession&) { return {}; }

std::shared_ptr<zelvo::plinth::BasicScreen> Level::start_tutorials(GameSession& session) {
    return tutorials_->next(session);
}

void Level::create_effects(FlyFlowersEffectLayer& layer) {
    butterflies_->create_gold_effect(controllers_, layer);
    // No bouquets control means no comb flights either, and on_comb takes that as its signal to do
    // nothing.
    if (!bouquets_control_) return;
    comb_flights_ = std::make_shared<FlyCombController>(&layer);
    controllers_.add(comb_flights_);
    layer.add_visualizer(comb_flights_.get());
    if (gold_flights_) {
        // The coin controller was made with a null layer, so it must be given this one before it
        // joins the running controllers.
        gold_flights_->set_layer(&layer);
        controllers_.add(gold_flights_);
        layer.add_visualizer(gold_flights_.get());
    }
}

bool Level::removal_kind_override(BoardManager&, const CellIndex&) { return false; }

bool Level::pausable() { return false; }

// Before the scene exists there is no limit control, and the level does not count as failed.
bool Level::is_failed() { return dead_limit_control_ && dead_limit_control_->limit_reached(); }

void Level::tick(float) {}

void Level::create_bouquets_control(zelvo::plinth::Control& root) {
    combs_->build_images();
    // Saved buyers call for the control even when no comb place is free, since slide_in() restores
    // them into it.
    if (!combs_->has_free_place() && !saved_buyers_) return;
    // The coins' layer joins with the other effects.
    gold_flights_ = std::make_shared<GetGoldEffectController>(nullptr);
    bouquets_control_ = std::make_unique<BouquetsControl>("root/bouquets", *this, gold_flights_.get());
    root.add_child(*bouquets_control_);
}

void Level::create_game_stat_control(zelvo::plinth::Control& root) {
    game_stat_control_ = std::make_unique<GameStatControl>("root/game_stat", &game_->stat());
    root.add_child(*game_stat_control_);
}

void Level::create_select_bonus_control(zelvo::plinth::Control& root) {
    // An empty inventory leaves the control null. Otherwise the board control must already exist,
    // as it is dereferenced here.
    if (game_->inventory().empty()) return;
    select_bonus_control_ = std::make_unique<SelectBonusControl>(root, "root/select_bonus_control",
                                                                 game_->inventory(), *board_control_);
}

void Level::create_lives_control(zelvo::plinth::Control& root) {
    lives_control_ = std::make_unique<LivesControl>(game_->lives(), "root/lives_control");
    root.add_child(*lives_control_);
}

void Level::destroy_bouquets_control() { bouquets_control_.reset(); }
void Level::destroy_game_stat_control() { game_stat_control_.reset(); }
void Level::destroy_select_bonus_control() { select_bonus_control_.reset(); }
void Level::destroy_lives_control() { lives_control_.reset(); }

void Level::start_end_effect(zelvo::plinth::Control&, bool) {}

bool Level::end_effect_running(float dt) { return run_end_burst(win_burst_, dt); }

// Ends the smaller effects, which the caller owns, and starts the single burst that
// end_effect_running() then advances.
void Level::start_win_burst(zelvo::plinth::Control& root, zelvo::plinth::Point at,
                            GatherEffectController* flights,
                            std::unique_ptr<StarExplosionControl>& landing_bursts) {
    play("/board/gather_flowers_level_complete");
    if (flights) flights->clear();
    landing_bursts.reset();
    win_burst_ = start_end_burst(root, at);
}

void Level::board_moved(zelvo::plinth::Point) {}

void Level::create_scene(zelvo::plinth::Control& root) {
    if (scene_built_) return;
    scene_built_ = true;
    dead_limit_control_ =
        std::make_unique<DeadLimitControl>("root/dead_limit_control", dead_limit_, dead_count_);
    root.add_child(*dead_limit_control_);
    complete_effect_ = std::make_unique<LevelCompleteEffectControl>(root);
    // The order matters from here: the board control takes the manager by reference, and the bonus
    // control created further down takes the board control.
    board_manager_ = std::make_unique<BoardManager>(*this);
    back_board_ = std::make_unique<BackBoardControl>(cells_, skin(), "root/back_board");
    board_control_ = std::make_unique<BoardControl>(*board_manager_);
    board_control_->set_position(skin().board_origin());
    board_control_->set_size(skin().board_size());
    root.add_child(*back_board_);
    root.add_child(*board_control_);
    back_board_->hide();
    board_control_->hide();
    // Off screen at the right; the back board keeps its offset from the board.
    const int shift = zelvo::plinth::screen_size().x - board_control_->position().x;
    back_board_->set_position({back_board_->position().x + shift, back_board_->position().y});
    board_control_->set_position({board_control_->position().x + shift, board_control_->position().y});
    create_bouquets_control(root);
    create_game_stat_control(root);
    create_select_bonus_control(root);
    create_lives_control(root);
    create_level_controls(root);
    board_manager_->attach_control(board_control_.get());
}

// Level controls go first, while the shared controls still exist, and the board manager goes last
// because the board control refers to it. A second call returns at once.
void Level::destroy_scene() {
    if (!scene_built_) return;
    scene_built_ = false;
    destroy_level_controls();
    win_burst_.reset();
    destroy_lives_control();
    destroy_select_bonus_control();
    destroy_game_stat_control();
    destroy_bouquets_control();
    dead_limit_control_.reset();
    complete_effect_.reset();
    back_board_.reset();
    board_control_.reset();
    board_manager_.reset();
}

void Level::start_board_arrival() {
    play("/board/board_arrive");
    arriving_ = true;
    if (board_control_) board_control_->set_visible(true);
    if (back_board_) back_board_->set_visible(true);
}

void Level::update(float dt) {
    // The end effect advances only while a callback is waiting, and the callback fires on the
    // first update that finds the effect over.
    if (end_callback_ && !end_effect_running(dt)) {
        // Moved out and cleared before the call, so the callback can store a new one through
        // finish() without having it wiped afterwards.
        Callback callback = std::move(end_callback_);
        end_callback_ = nullptr;
        callback();
    }
    controllers_.update(dt);
    if (board_manager_) board_manager_->process();
    if (game_stat_control_) game_stat_control_->follow_stat();
    if (lives_control_) lives_control_->update(dt);
    if (bouquets_control_) {
        bouquets_control_->update(dt);
        // Dropping the finished control is what makes the pointer check in the comb landing
        // callback fail.
        if (bouquets_control_->is_finished()) bouquets_control_.reset();
    }
    if (complete_effect_ && complete_effect_->is_running()) complete_effect_->update(dt);
    tick(dt);
    if (arriving_) slide_in();
    if (select_bonus_control_) {
        select_bonus_control_->tick(dt);
        if (select_bonus_control_->is_gone()) select_bonus_control_.reset();
    }
    if (leave_callback_) slide_out();
}

void Level::slide_in() {
    if (!board_control_ || !back_board_) {
        arriving_ = false;
        return;
    }
    const zelvo::plinth::Point origin = skin().board_origin();
    board_control_->set_position({board_control_->position().x - kArrivalStep, board_control_->position().y});
    back_board_->set_position({back_board_->position().x - kArrivalStep, back_board_->position().y});
    // The test is strict, so a board exactly on its origin takes one more step before it snaps
    // back. From x 1024 to an origin of 200, eight steps reach 224, and the ninth reaches 124 and
    // is set to 200.
    if (board_control_->position().x < origin.x) {
        arriving_ = false;
        board_control_->set_position(origin);
        back_board_->set_position({0, 0});
        // Buyers that were read wait until the board is in place. They are then dropped, so a
        // later arrival does not restore them twice.
        if (bouquets_control_ && saved_buyers_) {
            bouquets_control_->restore(*saved_buyers_);
            saved_buyers_.reset();
        }
    }
    // Called after any snap, so subclasses also see the exact final position.
    board_moved(board_control_->position());
}

void Level::slide_out() {
    if (!left_ && board_control_ && back_board_) {
        board_control_->set_position(
            {board_control_->position().x + kLeaveStep, board_control_->position().y});
        back_board_->set_position({back_board_->position().x + kLeaveStep, back_board_->position().y});
        // From x 200 on a screen 1024 wide this takes 17 steps and ends at 1050. Once set, left_
        // stops the movement while the salutes finish.
        if (board_control_->position().x >= zelvo::plinth::screen_size().x) left_ = true;
        board_moved(board_control_->position());
    } else if (!board_control_) {
        left_ = true;
    }
    // The callback waits for both the board and the salutes, whichever takes longer; without a
    // complete effect only the board counts.
    if (!left_ || (complete_effect_ && !complete_effect_->salutes_done())) return;
    // Cleared along with the callback so that a later leave starts afresh.
    left_ = false;
    Callback callback = std::move(leave_callback_);
    leave_callback_ = nullptr;
    callback();
}

// Only stores the callback and starts the effect; the callback runs from a later update(), not
// from inside this call.
void Level::finish(zelvo::plinth::Control& root, Callback callback, bool failed) {
    end_callback_ = std::move(callback);
    start_end_effect(root, failed);
}

void Level::leave_board(Callback callback) {
    if (bouquets_control_) bouquets_control_->leave();
    // A non-empty callback is also what tells update() to slide the board out, so an empty one
    // would leave the board where it is.
    leave_callback_ = std::move(callback);
    if (complete_effect_) complete_effect_->start();
}

GameEvents& Level::listeners() { return game_->listeners(); }

// A healed flower stays on the board, so its count is taken back here instead of in
// on_cell_removed.
void Level::on_dead_healed() {
    --dead_count_;
    if (dead_limit_control_) dead_limit_control_->remove_dead();
}

bool Level::arrival_allowed(const CellIndex& cell) const {
    // Negative or too large positions give false, and the column is checked before it is used as
    // an index.
    if (cell.col < 0 || cell.row < 0 || static_cast<size_t>(cell.col) >= arrival_mask_.size()) return false;
    const std::vector<bool>& column = arrival_mask_[cell.col];
    return static_cast<size_t>(cell.row) < column.size() && column[cell.row];
}

// The field order is the saved format and must match read(), with the buyers last because their
// part varies in length.
void Level::write(zelvo::io::OStream& out) {
    out.write_int32(kLevelVersion);
    cells_.write(out);
    combs_->write(out);
    zelvo::io::write_level_stat(out, stat_);
    butterflies_->write(out);
    out.write_int32(dead_count_);
    out.write_int32(turns_to_ill_);
    out.write_int32(rotated_count_);
    write_buyers(out);
}

void Level::write_buyers(zelvo::io::OStream& out) {
    // A free comb place counts as well as a present buyer, so the saved list may follow even when
    // nobody is waiting. The flag tells read_buyers whether a count comes next.
    const bool has_buyers = bouquets_control_ && (bouquets_control_->has_buyer() || combs_->has_free_place());
    out.write_bool(has_buyers);
    if (!has_buyers) return;
    if (comb_flights_) comb_flights_->clear();
    const std::vector<BuyerRecord> records = bouquets_control_->save();
    gameio::write_count(out, records.size());
    for (const BuyerRecord& record : records) record.write(out);
}

void Level::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    cells_.read(in);
    combs_->read(in);
    zelvo::io::read_level_stat(in, stat_);
    butterflies_->read(in);
    in.read_int32(dead_count_);
    in.read_int32(turns_to_ill_);
    in.read_int32(rotated_count_);
    read_buyers(in);
    // Stops before the checks below, as values from a failed stream mean nothing.
    if (!in.good()) return;
    // The board must be the one the level's description gives: its arrival mask and skin
    // are built for it.
    const BoardMap& map = description_.board;
    // A grid stored empty (its count 0) has its sizes but no cells to draw.
    if (cells_.width() != map.width || cells_.height() != map.height ||
        cells_.size() != map.width * map.height) {
        gameio::fail(in, "The saved board does not fit its level.");
    } else if (dead_count_ < 0 || dead_count_ > map.width * map.height || turns_to_ill_ < 0 ||
               rotated_count_ < 0) {
        gameio::fail(in, "The saved level's counts are out of range.");
    }
}

void Level::read_buyers(zelvo::io::IStream& in) {
    // Drops buyers from an earlier read first, so a record without buyers leaves none to restore.
    // New ones are kept until slide_in() hands them over.
    saved_buyers_.reset();
    bool has_buyers = false;
    if (!in.read_bool(has_buyers) || !has_buyers) return;
    int32_t count = 0;
    if (!gameio::read_count(in, count, kMaxSavedBuyers)) return;
    auto records = std::make_unique<std::vector<BuyerRecord>>();
    for (int32_t i = 0; i < count && in.good(); ++i) {
        records->emplace_back();
        records->back().read(in);
    }
    saved_buyers_ = std::move(records);
}

}  // namespace zelvo::kandrel
