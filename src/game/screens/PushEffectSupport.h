#pragma once
#include <cstdint>

namespace Plinth {
class Graphics;
class Image;
}  // namespace Plinth

namespace zelvo::plinth {
class App;
}

namespace zelvo::kandrel {

// What the game's push effects share: one fixed step taken from the game step's period, and
// alphas from fractions.

// The game step's period in seconds (0.033 with the default period).
float effect_step(const plinth::App& app);
// value x 255 + 0.5, truncated.
int effect_alpha(float value);
// The whole image unscaled at (x, y) on the destination image itself, white tinted with the alpha.
void blit_faded(Plinth::Graphics& g, Plinth::Image* image, int x, int y, int alpha);

}  // namespace zelvo::kandrel
