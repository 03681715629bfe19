#pragma once
#include <string>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

class CellGrid;
class CellSkin;

// The board's background under the board control, rendered once from the board's shape.
class BackBoardControl : public zelvo::plinth::Control {
public:
    BackBoardControl(const CellGrid& cells, const CellSkin& skin, const std::string& skin_prefix);
    ~BackBoardControl() override;

    void draw(Plinth::Graphics& g) override;

private:
    Plinth::MemoryImage image_;
};

}  // namespace zelvo::kandrel
