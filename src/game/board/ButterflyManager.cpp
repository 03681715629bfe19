/*
 * Counts chains down to the next butterfly, places it as an overlay on a random cell, and pays
 * gold when a chain covers that cell. The game's listeners drive it: on_chain counts, places and
 * pays, while on_cell_removed and on_cell_died take the overlay off and settle the counts. left_
 * is what the level still has to give, including the butterflies in play, and on_board_ is the
 * part in play.
 */
#include "game/board/ButterflyManager.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/BoardGame.h"
#include "game/board/BoardLevel.h"
#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"
#include "game/board/CombPrices.h"
#include "game/board/GameEvents.h"
#include "game/board/GameIo.h"
#include "game/board/GameSound.h"
#include "game/board/animations/ButterflyGoldEffectController.h"
#include "game/board/animations/ControllerList.h"
#include "game/board/animations/FlightLayer.h"
#include "platform/system/crand.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {
constexpr int32_t kButterflyManagerVersion = 0;
// Chains between two placements: 5 to 9.
constexpr int32_t kFewestChains = 5;
constexpr int32_t kMostChains = 9;
// The modulus is 9 - 5 + 1 = 5, so a draw of 13 leaves 3 and gives a countdown of 8.
int32_t next_countdown() { return platform::CRand() % (kMostChains - kFewestChains + 1) + kFewestChains; }
// Random cells tried before a placement gives up until the next countdown.
constexpr int kPlacementDraws = 20;
}  // namespace

ButterflyManager::ButterflyManager(BoardGame& game, int32_t count)
    : game_(&game), left_(count), countdown_(next_countdown()) {
    // Without a skin gold_image_ stays null, and collect() then pays without a flight.
    if (zelvo::plinth::Skin* skin = zelvo::plinth::skin()) {
        // The flights share the skin's handle, which keeps the picture loaded.
        auto handle = std::make_shared<Plinth::SharedImageHandle>(skin->image("root/butterfly/gold"));
        // The aliasing constructor: the pointer is the image, but the shared ownership is the
        // handle's.
        gold_image_ = std::shared_ptr<Plinth::Image>(handle, handle->GetImage());
        gold_offset_ = skin->offset("root/butterfly/gold");
        gold_target_ = skin->position("root/bouquets/gold_target");
    }
    game_->listeners().add_listener(this);
}

ButterflyManager::~ButterflyManager() {
    // The listeners were given a raw pointer to this object, so it must leave them before it goes.
    game_->listeners().remove_listener(this);
    gold_flights_.reset();
}

void ButterflyManager::create_gold_effect(ControllerList& controllers, FlightLayer& layer) {
    if (left_ <= 0) return;
    gold_flights_ = std::make_shared<ButterflyGoldEffectController>(layer.flights_control());
    controllers.add(gold_flights_);
    layer.add_visualizer(gold_flights_.get());
}

void ButterflyManager::on_chain(BoardManager& board, const CellSet& chain) {
    // The placement comes before the loop below, which therefore also sees a butterfly just placed
    // on a cell of this chain.
    if (--countdown_ == 0) {
        countdown_ = next_countdown();
        place(board);
    }
    for (const CellIndex& cell : chain) {
        // Collecting leaves the overlay and the counts alone; on_cell_removed() settles them when
        // the cell goes.
        if (board.cells().at(cell).overlay() == overlay_butterfly) collect(board, cell);
    }
}

void ButterflyManager::collect(BoardManager& board, const CellIndex& cell) {
    play_game_sound("/board/butterfly_submit");
    BoardGame* game = game_;
    // Captures the game rather than this, so running the payment needs the game alive but not the
    // manager.
    const auto pay = [game] { game->add_gold(CombPrices::get().butterfly); };
    if (gold_flights_ && gold_image_) {
        const zelvo::plinth::Point origin = board.views().skin()->board_origin();
        const CellView& view = board.views().at(cell);
        gold_flights_->fly(gold_image_,
                           {origin.x + view.x() + gold_offset_.x, origin.y + view.y() + gold_offset_.y},
                           gold_target_, {gold_image_->GetWidth(), gold_image_->GetHeight()}, pay);
    } else {
        // Without an effect layer to fly on, the gold is paid at once rather than lost.
        pay();
    }
    // There may be no running level; the gold is paid all the same.
    if (BoardLevel* level = game_->running_level()) level->count_butterfly();
}

void ButterflyManager::place(BoardManager& board) {
    // Butterflies in play are still part of left_: with left_ 3 and on_board_ 3 there is none to
    // place.
    if (on_board_ >= left_) return;
    const CellGrid& grid = board.cells();
    // An empty board would make the modulus below divide by zero.
    if (grid.width() <= 0 || grid.height() <= 0) return;
    for (int i = 0; i < kPlacementDraws; ++i) {
        const int32_t col = platform::CRand() % grid.width();
        const int32_t row = platform::CRand() % grid.height();
        CellView& view = board.views().at(col, row);
        Cell& cell = view.cell();
        // A rejected draw uses up one of the tries, so a board with few free normal flowers may
        // get no butterfly this time.
        if (cell.overlay() != overlay_none || cell.type() == cell_empty || cell.type() == cell_grass ||
            cell.state() != state_normal || view.is_busy()) {
            continue;
        }
        play_game_sound("/board/butterfly_arrive");
        ++on_board_;
        cell.set_overlay(overlay_butterfly);
        // Sent after the overlay and the count are set, so listeners find the butterfly in place.
        game_->listeners().on_butterfly_placed(board, {col, row});
        return;
    }
}

// Lowers both counts: left_ 3 and on_board_ 1 become 2 and 0.
void ButterflyManager::on_cell_removed(BoardManager& board, const CellIndex& cell) {
    Cell& removed = board.cells().at(cell);
    if (removed.overlay() != overlay_butterfly) return;
    removed.set_overlay(overlay_none);
    --on_board_;
    --left_;
}

// Lowers only on_board_: left_ 3 and on_board_ 1 become 3 and 0, which lets place() go ahead
// again.
void ButterflyManager::on_cell_died(BoardManager& board, const CellIndex& cell) {
    Cell& died = board.cells().at(cell);
    if (died.overlay() != overlay_butterfly) return;
    died.set_overlay(overlay_none);
    --on_board_;
}

void ButterflyManager::write(zelvo::io::OStream& out) const {
    for (int32_t value : {kButterflyManagerVersion, on_board_, left_, countdown_}) out.write_int32(value);
}

void ButterflyManager::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    // Read into locals and assigned after the range check, so a failed read keeps the former
    // counts.
    int32_t on_board = 0;
    int32_t left = 0;
    int32_t countdown = 0;
    if (!in.read_int32(on_board) || !in.read_int32(left) || !in.read_int32(countdown)) return;
    // A countdown below 1 would never bring a butterfly; one above the largest draw is damage.
    if (on_board < 0 || left < 0 || countdown < 1 || countdown > kMostChains) {
        gameio::fail(in, "The saved butterflies are out of range.");
        return;
    }
    on_board_ = on_board;
    left_ = left;
    countdown_ = countdown;
}

}  // namespace zelvo::kandrel
