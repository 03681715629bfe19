#pragma once
#include "platform/gdi/gdi.h"

namespace Plinth {

// An image that keeps its picture on a display surface lends that surface's pixels to text
// drawing. Between BeginText and EndText the pixels belong to the text; EndText makes the surface
// the image's current picture.
class SurfaceTextAccess {
public:
    virtual ~SurfaceTextAccess() = default;
    // False when there is no surface to draw on; nothing is drawn then.
    virtual bool BeginText(platform::PixelBuffer& pixels) = 0;
    virtual void EndText() = 0;
};

}  // namespace Plinth
