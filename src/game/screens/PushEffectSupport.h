#pragma once
#include <cstdint>

namespace zelvo::plinth {
class App;
}

namespace zelvo::kandrel {

// What the game's push effects share: one fixed step taken from the game step's period, and
// alphas from fractions (for plinth::blit_faded).

// The game step's period in seconds (0.033 with the default period).
float effect_step(const plinth::App& app);
// value x 255 + 0.5, truncated.
int effect_alpha(float value);

}  // namespace zelvo::kandrel
