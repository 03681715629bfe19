/*
 * The scale picks between two draws: exactly 1 copies pixels unscaled and crops them to the spot,
 * while other values stretch the whole image.
 */
#include "framework/plinth/ImageSpot.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

namespace zelvo::plinth {

Point ImageSpot::image_size() const { return image_ ? Point{image_->mWidth, image_->mHeight} : Point{}; }

void ImageSpot::draw_impl(Plinth::Graphics* g) {
    if (!image_) return;
    const Point at = position();
    const Point s = size();
    if (scale_ == 1.0f) {
        // A spot larger than its image draws what the image has.
        const Plinth::Rect source(0, 0, std::min(s.x, image_->mWidth), std::min(s.y, image_->mHeight));
        g->DrawImageAt(image_, at.x, at.y, source);
        return;
    }
    // Each side is rounded to the nearest pixel: 15 at a scale of 1.5 gives 22.5 + 0.5 = 23.
    g->DrawImageStretched(image_, at.x, at.y, static_cast<int>(s.x * scale_ + 0.5f),
                          static_cast<int>(s.y * scale_ + 0.5f));
}

}  // namespace zelvo::plinth
