#include "platform/window/letterbox.h"

#include <cmath>

namespace platform {

namespace {

// Proportions closer than this count as the same, so a window of exactly the picture's shape has
// no one-pixel bar from rounding.
constexpr float kSameAspect = 0.0001f;

// The size a scaled copy really covers: the viewport goes back to picture units and forth again
// in single precision, and the result is cut to whole pixels, so a size may lose its last pixel.
int Drawn(int viewport, float scale) {
    const float picture = float(double(viewport) / double(scale));
    return int(picture * scale);
}

}  // namespace

Letterbox LetterboxFor(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    const float want = float(pictureWidth) / float(pictureHeight);
    const float have = float(windowWidth) / float(windowHeight);
    Letterbox box;
    if (std::fabs(want - have) < kSameAspect) {
        box.scale = float(windowWidth) / float(pictureWidth);
        box.width = windowWidth;
        box.height = windowHeight;
    } else if (want > have) {
        box.scale = float(windowWidth) / float(pictureWidth);
        box.width = windowWidth;
        box.height = int(std::floor(float(pictureHeight) * box.scale));
        box.y = (windowHeight - box.height) / 2;
    } else {
        box.scale = float(windowHeight) / float(pictureHeight);
        box.height = windowHeight;
        box.width = int(std::floor(float(pictureWidth) * box.scale));
        box.x = (windowWidth - box.width) / 2;
    }
    box.width = Drawn(box.width, box.scale);
    box.height = Drawn(box.height, box.scale);
    return box;
}

}  // namespace platform
