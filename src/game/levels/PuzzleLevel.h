#pragma once
#include <memory>

#include "game/board/CellSkin.h"
#include "game/board/PuzzleBoardIniter.h"
#include "game/board/PuzzleCellOperationRules.h"
#include "game/board/SimpleCellGenerator.h"
#include "game/levels/Level.h"

namespace zelvo::kandrel {

class PuzzleSampleControl;
struct BoardMap;

// The level of mode "puzzle": the board starts with the picture's flowers in another order and
// is solved when every cell matches the picture. Nothing chains away and no flower ages; the
// solution scores points that fall with the turns it took.
class PuzzleLevel : public Level {
public:
    PuzzleLevel(Game& game, const LevelDescription& description);
    ~PuzzleLevel() override;
    // After the base chain, the sample's lesson once the board has slid in.
    std::shared_ptr<zelvo::plinth::BasicScreen> start_tutorials(GameSession& session) override;

    // Only marks the board for the next completion test: puzzle flowers do not age.
    void on_cell_rotated(BoardManager& board, const CellIndex& cell) override;
    void init_board() override;
    // Tests the board once after each move.
    bool is_complete() override;
    const CellSkin& skin() override { return skin_; }
    CellGenerator& generator() override { return generator_; }
    const CellOperationRules& rules() override { return rules_; }
    // No buyers, no statistics panel and no bonuses in a puzzle.
    void create_bouquets_control(zelvo::plinth::Control& root) override;
    void create_game_stat_control(zelvo::plinth::Control& root) override;
    void create_select_bonus_control(zelvo::plinth::Control& root) override;
    void destroy_bouquets_control() override;
    void destroy_game_stat_control() override;
    void destroy_select_bonus_control() override;
    void create_level_controls(zelvo::plinth::Control& root) override;
    void destroy_level_controls() override;
    // Version 0, the base's record, the generator.
    void write(zelvo::io::OStream& out) override;
    void read(zelvo::io::IStream& in) override;

    // Whether every cell of the board shows the picture's flower; when it does, the solution's
    // points are scored and the picture is hidden. A cell outside the picture never matches.
    bool check_solved();
    // Null until the scene is built.
    const PuzzleSampleControl* sample() const { return sample_.get(); }

private:
    const BoardMap& puzzle_map_;
    CellSkin skin_;
    PuzzleCellOperationRules rules_;
    SimpleCellGenerator generator_;
    PuzzleBoardIniter initer_;
    bool changed_ = true;
    std::unique_ptr<PuzzleSampleControl> sample_;
    bool kind_tutorial_checked_ = false;
};

}  // namespace zelvo::kandrel
