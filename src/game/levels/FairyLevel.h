#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/board/CellIndex.h"
#include "game/board/CellSkin.h"
#include "game/board/FairyBoardIniter.h"
#include "game/board/SimpleCellGenerator.h"
#include "game/board/SimpleCellOperationRules.h"
#include "game/controls/FairyControl.h"
#include "game/levels/Level.h"

namespace zelvo::kandrel {

class GatherEffectController;
class RemoveSpecCellsProgressControl;
class StarExplosionControl;

// The level of mode "fairy": a fairy beside the board is held by bindings to the fairy-bound
// flowers, which grow under weed. Cleared weed flies to the gauge; each fairy-bound flower
// removed releases the fairy a little more, and the level is complete when none is left.
class FairyLevel : public Level {
public:
    FairyLevel(Game& game, const LevelDescription& description);
    ~FairyLevel() override;
    // The image ids the fairy of this type shows.
    static std::vector<std::string> fairy_image_ids(const std::string& fairy_type);
    // After the base chain, the kind's lesson once the board has slid in.
    std::shared_ptr<zelvo::plinth::BasicScreen> start_tutorials(GameSession& session) override;

    // Chained cells give up their weed.
    void on_chain(BoardManager& board, const CellSet& chain) override;
    void on_cell_removed(BoardManager& board, const CellIndex& cell) override;
    // Weed-covered flowers score flat points.
    bool scores_single_point(const CellIndex& cell) override;
    void create_effects(FlyFlowersEffectLayer& layer) override;
    void init_board() override;
    bool is_complete() override { return fairies_left_ == 0; }
    const CellSkin& skin() override { return skin_; }
    CellGenerator& generator() override { return generator_; }
    const CellOperationRules& rules() override { return rules_; }
    void tick(float dt) override;
    void create_level_controls(zelvo::plinth::Control& root) override;
    void destroy_level_controls() override;
    void start_end_effect(zelvo::plinth::Control& root, bool failed) override;
    // The fairy follows the board as it slides; she shows from its first move.
    void board_moved(zelvo::plinth::Point position) override;
    // Version 0, the base's record, the fairies left, the weeds still to arrive and at the
    // start, the generator, the fairy.
    void write(zelvo::io::OStream& out) override;
    // Counts outside the board's size fail the stream.
    void read(zelvo::io::IStream& in) override;

    const FairyControl& fairy() const { return fairy_; }
    int32_t fairies_left() const { return fairies_left_; }
    // Weeds still to arrive at the gauge, and at the start.
    int32_t remaining() const { return remaining_; }
    int32_t total() const { return total_; }
    // Null until the scene is built and after the end effect has started.
    const RemoveSpecCellsProgressControl* progress() const { return progress_.get(); }

private:
    int32_t count_fairy_cells() const;
    // Sends the cell's weed to the gauge; false when it has none.
    bool take(const CellIndex& cell);
    void weed_arrived();
    void build_gauge_tooltip();
    zelvo::plinth::Point gauge_centre() const;

    CellSkin skin_;
    SimpleCellGenerator generator_;
    SimpleCellOperationRules rules_;
    FairyBoardIniter initer_;
    FairyControl fairy_;
    int32_t fairies_left_ = -1;
    std::shared_ptr<GatherEffectController> flights_;
    std::unique_ptr<RemoveSpecCellsProgressControl> progress_;
    std::unique_ptr<StarExplosionControl> star_burst_;
    int32_t remaining_ = -1;
    int32_t total_ = -1;
    bool kind_tutorial_checked_ = false;
    // Cells whose weed was taken while chained, until they are removed.
    ColumnMajorCellSet taken_cells_;
};

}  // namespace zelvo::kandrel
