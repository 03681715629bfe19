#pragma once
#include <vector>

#include "game/board/CellGenerator.h"

namespace zelvo::kandrel {

struct LevelDescription;

// Draws evenly from the kinds still in play.
class SimpleCellGenerator : public CellGenerator {
public:
    // The kinds 0 .. 7, less randomly chosen ones until the description's flowers_count remain.
    explicit SimpleCellGenerator(const LevelDescription& description);

    void types(std::vector<CellType>& out) const override { out = kinds_; }
    // An empty cell when no kind is in play.
    Cell generate() override;
    // Version 0, the count, each kind.
    void write(zelvo::io::OStream& out) const override;
    // A damaged count fails the stream; kinds outside 0 .. 7 are dropped.
    void read(zelvo::io::IStream& in) override;

private:
    std::vector<CellType> kinds_;
};

}  // namespace zelvo::kandrel
