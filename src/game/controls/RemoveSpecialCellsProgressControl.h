#pragma once
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Control.h"

namespace Plinth {
class Image;
}  // namespace Plinth

namespace zelvo::kandrel {

// The gauge beside the board that fills as cleared overlays arrive: the overlay's icon on a
// back picture, the fill rising from the bottom by the share done, a frame on top.
class RemoveSpecCellsProgressControl : public zelvo::plinth::Control {
public:
    // Placed from `skin_prefix`; the icon's size is the size of `skin_prefix` + "/flower_image".
    explicit RemoveSpecCellsProgressControl(const std::string& skin_prefix);
    ~RemoveSpecCellsProgressControl() override;

    void set_total(int total);
    void set_progress(int done);
    void advance();
    // The icon is drawn centred on the back picture, stretched to the icon size.
    void set_icon(Plinth::Image* icon);

    int total() const { return total_; }
    int done() const { return done_; }
    // Half the back picture's size: where flights land and bursts start.
    zelvo::plinth::Point centre() const { return centre_; }
    zelvo::plinth::Point icon_size() const { return icon_size_; }
    // Rows of the fill shown: the share done of the back picture's height, rounded. A gauge
    // with nothing to clear is full.
    int fill_height() const;

    void draw(Plinth::Graphics& g) override;

private:
    Plinth::Image* icon_ = nullptr;
    int total_ = 0;
    int done_ = 0;
    Plinth::SharedImageHandle back_;
    Plinth::SharedImageHandle fore_;
    Plinth::SharedImageHandle fill_;
    zelvo::plinth::Point centre_;
    zelvo::plinth::Point icon_size_;
};

}  // namespace zelvo::kandrel
