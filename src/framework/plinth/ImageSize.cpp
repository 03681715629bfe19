/*
 * Reads an image's dimensions as a Point, with a null image giving 0 by 0.
 */
#include "framework/plinth/ImageSize.h"

#include "engine/graphics/Image.h"

namespace zelvo::plinth {

Point image_size(const Plinth::Image* image) {
    return image ? Point{image->GetWidth(), image->GetHeight()} : Point{};
}

}  // namespace zelvo::plinth
