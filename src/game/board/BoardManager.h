#pragma once

namespace zelvo::kandrel {

class CellGrid;

// Runs the dynamics of one level's board. Declared here with what the board's events and
// animations call of it.
class BoardManager {
public:
    virtual ~BoardManager() = default;
    // The level's grid.
    virtual CellGrid& cells() = 0;
};

}  // namespace zelvo::kandrel
