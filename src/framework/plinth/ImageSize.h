#pragma once

#include "framework/plinth/Point.h"

namespace Plinth {
class Image;
}

namespace zelvo::plinth {

// An image's width and height; nothing for no image.
Point image_size(const Plinth::Image* image);

}  // namespace zelvo::plinth
