#pragma once
#include <memory>
#include <string>

#include "game/board/CellIndex.h"
#include "game/board/CellSkin.h"
#include "game/board/SimpleCellGenerator.h"
#include "game/board/SimpleCellOperationRules.h"
#include "game/levels/Level.h"

namespace zelvo::kandrel {

class BoardIniter;
class GatherEffectController;
class HighlightOverlayControl;
class RemoveSpecCellsProgressControl;
class StarExplosionControl;

// A level won by clearing one overlay from the board. A cell loses it when it is chained, dies
// or is removed; the overlay's picture then flies to a gauge that fills as pictures arrive, and
// the level is complete once the last one has arrived. With few left, the rest blink.
class ClearOverlayLevel : public Level {
public:
    // Fewer overlays than this left start the blinking.
    static constexpr int kHighlightBelow = 15;
    static constexpr float kHighlightPeriod = 3.0f;

    ~ClearOverlayLevel() override;

    void on_chain(BoardManager& board, const CellSet& chain) override;
    void on_cell_removed(BoardManager& board, const CellIndex& cell) override;
    void on_cell_died(BoardManager& board, const CellIndex& cell) override;
    // Cells that carried the overlay score full points.
    bool scores_single_point(const CellIndex& cell) override;
    void create_effects(FlyFlowersEffectLayer& layer) override;
    void init_board() override;
    bool is_complete() override { return remaining_ == 0; }
    const CellSkin& skin() override { return skin_; }
    CellGenerator& generator() override { return generator_; }
    const CellOperationRules& rules() override { return rules_; }
    void tick(float dt) override;
    void create_level_controls(zelvo::plinth::Control& root) override;
    void destroy_level_controls() override;
    void start_end_effect(zelvo::plinth::Control& root, bool failed) override;
    // A record whose counts do not fit the board fails the stream.
    void write(zelvo::io::OStream& out) override;
    void read(zelvo::io::IStream& in) override;

    int overlay() const { return overlay_; }
    // Overlays still to arrive at the gauge, and those the level started with; -1 before the
    // board is filled or read.
    int remaining() const { return remaining_; }
    int total() const { return total_; }
    RemoveSpecCellsProgressControl* progress() const { return progress_.get(); }
    HighlightOverlayControl* highlight() const { return highlight_.get(); }

protected:
    // `overlay` is what the level clears; `hint_key` the gauge tooltip's text.
    ClearOverlayLevel(Game& game, const LevelDescription& description, int overlay, std::string hint_key);

    virtual std::unique_ptr<HighlightOverlayControl> make_highlight(zelvo::plinth::Control& root) = 0;
    // Heard once per taken overlay, and once after a chain that took any.
    virtual void on_taken() {}
    virtual void on_chain_taken() {}

    bool kind_tutorial_checked_ = false;

private:
    int count_on_board() const;
    Plinth::Image* overlay_image() const;
    // Takes the overlay off the cell and sends its picture to the gauge.
    bool take(const CellIndex& cell);
    void arrive();
    void start_highlight_when_few();
    void build_tooltip();
    zelvo::plinth::Point gauge_centre() const;

    int overlay_;
    std::string hint_key_;
    CellSkin skin_;
    SimpleCellGenerator generator_;
    std::unique_ptr<BoardIniter> initer_;
    SimpleCellOperationRules rules_;
    std::shared_ptr<GatherEffectController> flights_;
    std::unique_ptr<RemoveSpecCellsProgressControl> progress_;
    std::unique_ptr<HighlightOverlayControl> highlight_;
    std::unique_ptr<StarExplosionControl> star_burst_;
    int remaining_ = -1;
    int total_ = -1;
    ColumnMajorCellSet taken_cells_;
};

}  // namespace zelvo::kandrel
