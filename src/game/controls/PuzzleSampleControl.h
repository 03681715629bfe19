#pragma once
#include <string>

#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

class CellSkin;
struct BoardMap;

// The puzzle level's picture of the wanted arrangement: the board's flowers scaled down from
// the board's size to the control's.
class PuzzleSampleControl : public zelvo::plinth::Control {
public:
    // Placed from the skin key; the map and the skin are the level's and must outlive the control.
    PuzzleSampleControl(const std::string& skin_key, const BoardMap& puzzle_map, const CellSkin& skin);
    ~PuzzleSampleControl() override;

    void draw(Plinth::Graphics& g) override;

private:
    const BoardMap& puzzle_map_;
    const CellSkin& skin_;
};

}  // namespace zelvo::kandrel
