#pragma once
#include <cstdint>
#include <memory>

#include "framework/plinth/Point.h"
#include "game/board/GameEventsListener.h"

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace Plinth {
class Image;
}

namespace zelvo::kandrel {

class BoardGame;
class ButterflyGoldEffectController;
class ControllerList;
class FlightLayer;

// Puts the level's butterflies on the board one at a time, on a random normal flower every
// five to nine chains, and pays gold for each one a chain takes.
class ButterflyManager : public GameEventsListener {
public:
    // The first placement comes after 5 to 9 chains; joins the game's board events.
    ButterflyManager(BoardGame& game, int32_t count);
    ButterflyManager(const ButterflyManager&) = delete;
    ButterflyManager& operator=(const ButterflyManager&) = delete;
    ~ButterflyManager() override;

    // The flights of the gold, drawn on the effect layer; only a level that has butterflies
    // to give makes them.
    void create_gold_effect(ControllerList& controllers, FlightLayer& layer);

    void on_chain(BoardManager& board, const CellSet& chain) override;
    // A collected butterfly is gone for good.
    void on_cell_removed(BoardManager& board, const CellIndex& cell) override;
    // One on a flower that dies will be offered again.
    void on_cell_died(BoardManager& board, const CellIndex& cell) override;

    int32_t on_board() const { return on_board_; }
    int32_t left() const { return left_; }
    int32_t countdown() const { return countdown_; }

    // Version 0, on the board, left, countdown. Negative counts or a countdown outside 1..9
    // fail the read.
    void write(zelvo::io::OStream& out) const;
    void read(zelvo::io::IStream& in);

private:
    void place(BoardManager& board);
    void collect(BoardManager& board, const CellIndex& cell);

    BoardGame* game_;
    std::shared_ptr<ButterflyGoldEffectController> gold_flights_;
    std::shared_ptr<Plinth::Image> gold_image_;
    zelvo::plinth::Point gold_offset_;
    zelvo::plinth::Point gold_target_;
    int32_t on_board_ = 0;
    int32_t left_;
    int32_t countdown_;
};

}  // namespace zelvo::kandrel
