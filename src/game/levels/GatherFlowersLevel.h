#pragma once
#include <map>
#include <memory>

#include "framework/plinth/Point.h"
#include "game/board/CellIndex.h"
#include "game/board/CellSkin.h"
#include "game/board/CellType.h"
#include "game/board/SimpleBoardIniter.h"
#include "game/board/SimpleCellGenerator.h"
#include "game/board/SimpleCellOperationRules.h"
#include "game/levels/Level.h"

namespace zelvo::kandrel {

class GatherEffectController;
class GatheredFlowersControl;
class StarExplosionControl;

// The level of mode "gather_flowers": every flower kind in play is wanted a number of times. A
// wanted flower removed after being chained flies to its gauge; the level is complete when
// every kind has reached the count.
class GatherFlowersLevel : public Level {
public:
    GatherFlowersLevel(Game& game, const LevelDescription& description);
    ~GatherFlowersLevel() override;

    void on_chain(BoardManager& board, const CellSet& chain) override;
    void on_cell_removed(BoardManager& board, const CellIndex& cell) override;
    // Only flowers of kinds still wanted score in full.
    bool scores_single_point(const CellIndex& cell) override;
    void create_effects(FlyFlowersEffectLayer& layer) override;
    // Chained wanted flowers are held in place for their flight rather than faded.
    bool removal_kind_override(BoardManager& board, const CellIndex& cell) override;
    void init_board() override;
    bool is_complete() override;
    const CellSkin& skin() override { return skin_; }
    CellGenerator& generator() override { return generator_; }
    const CellOperationRules& rules() override { return rules_; }
    void tick(float dt) override;
    void create_level_controls(zelvo::plinth::Control& root) override;
    void destroy_level_controls() override;
    void start_end_effect(zelvo::plinth::Control& root, bool failed) override;
    // Version 0, the base's record, the gathered counts, the generator.
    void write(zelvo::io::OStream& out) override;
    // A kind outside the flowers or a negative count fails the stream.
    void read(zelvo::io::IStream& in) override;

    // Flowers gathered per kind; filled when the controls are first built.
    const std::map<CellType, int32_t>& gathered() const { return gathered_; }
    // Null until the scene is built.
    const GatheredFlowersControl* control() const { return control_.get(); }

private:
    void gathered_arrival(CellType type);

    CellSkin skin_;
    SimpleCellOperationRules rules_;
    SimpleCellGenerator generator_;
    SimpleBoardIniter initer_;
    int32_t target_;
    std::unique_ptr<GatheredFlowersControl> control_;
    std::unique_ptr<StarExplosionControl> star_burst_;
    zelvo::plinth::Point last_slot_point_;
    std::map<CellType, int32_t> gathered_;
    std::shared_ptr<GatherEffectController> flights_;
    // Chained flowers of wanted kinds until they are removed; the removed cell is empty by then.
    std::map<CellIndex, CellType, ColumnMajorLess> chained_cells_;
};

}  // namespace zelvo::kandrel
