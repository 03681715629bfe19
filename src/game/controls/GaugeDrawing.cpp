/*
 * Turns a count into a pixel height and paints a gauge filled to that height, keeping the
 * arithmetic apart from the drawing.
 */
#include "game/controls/GaugeDrawing.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "framework/plinth/ImageSize.h"

namespace zelvo::kandrel {

int gauge_fill_height(int height, int done, int total) {
    if (total <= 0) return height;
    // Adding 0.5 before the cut rounds to the nearest pixel: height 50 with 1 of 3 done gives
    // 17.17, so 17.
    const int filled = static_cast<int>(
        static_cast<float>(height) * static_cast<float>(done) / static_cast<float>(total) + 0.5f);
    return std::clamp(filled, 0, height);
}

void draw_gauge(Plinth::Graphics& g, const GaugeLook& look, Plinth::Image* icon, zelvo::plinth::Point at,
                int filled) {
    const auto [width, height] = zelvo::plinth::image_size(look.back);
    if (look.back) g.DrawImageAt(look.back, at.x, at.y);
    if (icon) {
        g.DrawImageStretched(icon, at.x + width / 2 - look.icon_size.x / 2,
                             at.y + height / 2 - look.icon_size.y / 2, look.icon_size.x, look.icon_size.y);
    }
    if (look.fill && filled > 0) {
        // The source rectangle skips the rows above the fill level, so the picture is uncovered,
        // not squeezed.
        g.DrawImageAt(look.fill, at.x, at.y + height - filled,
                      Plinth::Rect(0, height - filled, width, filled));
    }
    if (look.fore) g.DrawImageAt(look.fore, at.x, at.y);
}

}  // namespace zelvo::kandrel
