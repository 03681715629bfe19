#pragma once
#include <memory>

#include "game/board/CellIndex.h"

namespace zelvo::plinth {
class BasicScreen;
}

namespace zelvo::kandrel {

class Comb;
class GameSession;
class Level;

// The lessons every level kind may give, asked for in a fixed order: the first move and the
// buyers' order on the adventure's first two levels, the buyers' comb and gold, the first comb
// sent, the first ill flower, the first butterfly, the first dead flower. The level tells it what
// happened on the board; each lesson is shown once per level object at most, and only to a user
// who has not seen it.
class LevelTutorialChain {
public:
    explicit LevelTutorialChain(Level& level);
    LevelTutorialChain(const LevelTutorialChain&) = delete;
    LevelTutorialChain& operator=(const LevelTutorialChain&) = delete;

    void flower_fell_ill(const CellIndex& cell);
    void flower_died();
    // The comb's cells stay until its lesson has been seen.
    void comb_sent(const std::shared_ptr<Comb>& comb, const CellList& cells);
    void butterfly_placed(const CellIndex& cell);

    // The first lesson that is due now, or null.
    std::shared_ptr<zelvo::plinth::BasicScreen> next(GameSession& session);

private:
    std::shared_ptr<zelvo::plinth::BasicScreen> buyer_tutorial(GameSession& session, bool& done,
                                                               const char* id, const char* text_key,
                                                               bool paid);
    std::shared_ptr<zelvo::plinth::BasicScreen> first_comb_tutorial(GameSession& session);
    std::shared_ptr<zelvo::plinth::BasicScreen> cell_tutorial(GameSession& session, bool& pending,
                                                              const CellIndex& cell, const char* id,
                                                              const char* text_key);
    std::shared_ptr<zelvo::plinth::BasicScreen> dead_flower_tutorial(GameSession& session);

    Level& level_;
    bool first_screen_checked_ = false;
    bool bouquets_order_checked_ = false;
    bool bouquets_comb_done_ = false;
    bool bouquets_gold_done_ = false;
    bool ill_pending_ = false;
    bool butterfly_pending_ = false;
    bool dead_pending_ = false;
    CellList last_comb_cells_;
    std::shared_ptr<Comb> last_comb_;
    CellIndex first_ill_cell_{-1, -1};
    CellIndex butterfly_cell_{-1, -1};
};

}  // namespace zelvo::kandrel
