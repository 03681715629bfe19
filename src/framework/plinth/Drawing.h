#pragma once

namespace Plinth {
class Graphics;
class Image;
}  // namespace Plinth

namespace zelvo::plinth {

// The whole image unscaled at (x, y) on the graphics' destination image itself, white tinted with
// the alpha (0 to 255). Nothing without an image or a destination.
void blit_faded(Plinth::Graphics& g, Plinth::Image* image, int x, int y, int alpha);

}  // namespace zelvo::plinth
