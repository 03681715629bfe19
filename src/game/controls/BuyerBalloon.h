#pragma once
#include <functional>
#include <memory>

#include "framework/plinth/Point.h"

namespace Plinth {
class MemoryImage;
}
namespace zelvo::plinth {
class Control;
class ScreenSystem;
class StaticImage;
class Tooltip;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

// A buyer's speech balloon: a picture in the frame "root/tooltips/buyer_baloon", shown in the
// screen system's overlay layer right above the screen of the control that speaks, below the
// screens pushed over it. A clickable balloon lays an input control over its picture.
class BuyerBalloon {
public:
    // `click` null: the balloon takes no clicks. Without a screen system it is shown nowhere.
    BuyerBalloon(zelvo::plinth::ScreenSystem* screens, const zelvo::plinth::Control& speaker,
                 std::shared_ptr<Plinth::MemoryImage> image, std::function<void()> click);
    BuyerBalloon(const BuyerBalloon&) = delete;
    BuyerBalloon& operator=(const BuyerBalloon&) = delete;
    // Takes the balloon and its input control off the screen.
    ~BuyerBalloon();

    // Opens up and to the left of the place: its right edge half the frame's top border right
    // of the place's left edge, its bottom half the place's width below the place's top.
    void place(zelvo::plinth::Point place_at, int place_width);

    zelvo::plinth::Tooltip& frame() const { return *frame_; }
    // Null for a balloon that takes no clicks.
    zelvo::plinth::Control* input() const { return input_.get(); }
    const Plinth::MemoryImage& image() const { return *image_; }

private:
    std::shared_ptr<Plinth::MemoryImage> image_;
    std::shared_ptr<zelvo::plinth::StaticImage> content_;
    std::unique_ptr<zelvo::plinth::Tooltip> frame_;
    std::unique_ptr<zelvo::plinth::Control> input_;
};

}  // namespace zelvo::kandrel
