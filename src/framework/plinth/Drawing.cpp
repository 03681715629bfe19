/*
 * Draws a whole image at a given opacity straight onto a graphics' destination image.
 */
#include "framework/plinth/Drawing.h"

#include "engine/graphics/Color.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Rect.h"

namespace zelvo::plinth {

namespace {

constexpr int kNormalDrawMode = 0;

}  // namespace

void blit_faded(Plinth::Graphics& g, Plinth::Image* image, int x, int y, int alpha) {
    if (!image || !g.mDestImage) return;
    // Only mDestImage is used, so x and y are destination pixels and the translation in g plays no
    // part.
    g.mDestImage->Blit(image, x, y, Plinth::Rect(0, 0, image->GetWidth(), image->GetHeight()),
                       Plinth::Color(255, 255, 255, alpha), kNormalDrawMode);
}

}  // namespace zelvo::plinth
