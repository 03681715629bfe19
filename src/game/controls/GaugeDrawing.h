#pragma once
#include "framework/plinth/Point.h"

namespace Plinth {
class Graphics;
class Image;
}  // namespace Plinth

namespace zelvo::kandrel {

// The pictures of a gauge that fills from the bottom: back, fill and fore of one size, and the
// icon of what is counted, stretched to its size and centred on the back. Any may be missing.
struct GaugeLook {
    Plinth::Image* back = nullptr;
    Plinth::Image* fore = nullptr;
    Plinth::Image* fill = nullptr;
    zelvo::plinth::Point icon_size;
};

// Filled height of a gauge `height` pixels high, rounded; a gauge of nothing to count is full,
// and a count past the end does not spill over.
int gauge_fill_height(int height, int done, int total);

// Draws the gauge with its top-left corner at `at`, the fill `filled` pixels high.
void draw_gauge(Plinth::Graphics& g, const GaugeLook& look, Plinth::Image* icon, zelvo::plinth::Point at,
                int filled);

}  // namespace zelvo::kandrel
