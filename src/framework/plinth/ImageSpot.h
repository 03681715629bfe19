#pragma once
#include "framework/plinth/BasicSpot.h"

namespace Plinth {
class Image;
}

namespace zelvo::plinth {

// An image, not owned. At scale 1 the top-left part of the spot's size is drawn; otherwise the
// whole image is stretched to the scaled spot size.
class ImageSpot : public BasicSpot {
public:
    // The spot's size is not touched.
    void set_image(Plinth::Image* image) { image_ = image; }
    Plinth::Image* image() const { return image_; }
    void set_scale(float scale) { scale_ = scale; }
    Point image_size() const;

protected:
    void draw_impl(Plinth::Graphics* g) override;

private:
    Plinth::Image* image_ = nullptr;
    float scale_ = 1.0f;
};

}  // namespace zelvo::plinth
