#pragma once
#include <cstdint>
#include <functional>

#include "game/board/Cell.h"

namespace zelvo::kandrel {

class CellGenerator;
class CellGrid;
struct LevelDescription;

// Fills a level's grid from its description: the board's shape, flowers drawn without ready-made
// chains, then ill flowers, grass and overlays by the description's proportions.
class BoardIniter {
public:
    // Neither is owned; both must outlive the initialiser.
    BoardIniter(const LevelDescription& description, CellGenerator& generator)
        : description_(description), generator_(generator) {}
    virtual ~BoardIniter() = default;
    virtual void init(CellGrid& grid) = 0;

    // How often one position is drawn again while it completes a chain.
    static constexpr int kMaxRedraws = 20;

protected:
    // A freshly drawn cell shaped by a board-map flag word.
    Cell flags_to_cell(int32_t flags);
    // The board map's flag word of a position; a short list reads as absent cells.
    int32_t flag_word(int32_t col, int32_t row) const;
    // Writes the cell and draws its kind again while it completes a chain with the cells
    // placed before it.
    void place_with_redraw(CellGrid& grid, int32_t col, int32_t row, const Cell& cell);
    // Makes every present cell without an overlay healthy, then a share of them ill.
    void ill_fill(CellGrid& grid);
    // Turns a share of the present, healthy cells without an overlay into grass.
    void grass_fill(CellGrid& grid);
    // Picks candidates at random, the share `proportion` of them (rounded), and changes each.
    static void pick(CellGrid& grid, const std::function<bool(const Cell&)>& candidate, float proportion,
                     const std::function<void(Cell&)>& change);

    const LevelDescription& description_;
    CellGenerator& generator_;
};

}  // namespace zelvo::kandrel
