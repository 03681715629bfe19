#pragma once
// Where a picture lands in a window of another size: as large as its proportions allow, centred,
// with black bars on the two sides that are left over. The presenter draws it there and the
// window layer maps the pointer back through the same placement (letterbox_grid.h).
#include "platform/window/window.h"

namespace platform {

struct Letterbox {
    int x = 0, y = 0, width = 0, height = 0;  // the picture's rectangle in the window
    float scale = 1;                          // window pixels per picture pixel
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Letterbox&) const = default;
};

// The scale is the one that fills the narrower direction; the other size is the floor of the
// scaled one, and the bars share what is left, the odd pixel going to the far bar.
Letterbox LetterboxFor(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

}  // namespace platform
