#pragma once
#include <map>
#include <memory>

#include "framework/plinth/Point.h"
#include "game/board/CellIndex.h"
#include "game/board/animations/Controller.h"

namespace Plinth {
class Font;
class Image;
}  // namespace Plinth

namespace zelvo::kandrel {

class FloatPointsController;

// Gathers the points scored over each cell during one game step and shows each cell's sum as
// one floating text in the next.
class DefferedAddFloatPoints : public Controller {
public:
    DefferedAddFloatPoints(std::shared_ptr<FloatPointsController> texts, Plinth::Font* font);

    void add(int points, zelvo::plinth::Point centre, const CellIndex& cell);
    void update(float dt) override;

    // "+" and the number in white on a transparent image exactly as wide as the text and as
    // high as the font.
    static std::shared_ptr<Plinth::Image> text_image(Plinth::Font& font, int points);

private:
    struct Entry {
        int points;
        zelvo::plinth::Point centre;
    };

    std::shared_ptr<FloatPointsController> texts_;
    Plinth::Font* font_;
    std::map<CellIndex, Entry, ColumnMajorLess> entries_;
};

}  // namespace zelvo::kandrel
