#pragma once
#include <vector>

#include "game/board/Cell.h"

namespace zelvo::kandrel {

// Draws the flower of every new cell; saved with the level.
class CellGenerator {
public:
    virtual ~CellGenerator() = default;
    // The kinds it can draw.
    virtual void types(std::vector<CellType>& out) const = 0;
    virtual Cell generate() = 0;
    virtual void write(zelvo::io::OStream& out) const = 0;
    virtual void read(zelvo::io::IStream& in) = 0;
};

}  // namespace zelvo::kandrel
