#pragma once
// Shows pictures in a window's own surface, letterboxed for whatever size the window has. After
// the first picture only the part that changed is converted, scaled and pushed to the window
// system; anything that may have spoiled what the window shows (a new surface or size, another
// picture size or format, an exposure) draws and pushes all of it again. The pixels are the ones
// SDL's software renderer shows for the same picture with a logical size: the same placement and
// the same nearest-neighbour columns and rows, taken from SDL's own scaled blit.
#include <cstdint>
#include <vector>

#include "platform/window/letterbox_grid.h"
#include "platform/window/window.h"

struct SDL_Surface;
struct SDL_Window;

namespace platform {

// Pixels that live elsewhere, in an SDL pixel format, and the part of them that changed (within
// the picture).
struct PictureView {
    const uint8_t* bits = nullptr;
    int width = 0, height = 0, pitch = 0;
    uint32_t format = 0;
    IntRect changed;
};

class SurfacePresenter {
public:
    // False when the window has no surface of its own to draw into. drawn is the part of the
    // picture that went to the window: the changed part, or all of it.
    bool Show(SDL_Window* window, WindowHandle handle, const PictureView& picture, IntRect& drawn);

private:
    bool StillValid(uint32_t windowId, const SDL_Surface* surface, const PictureView& picture,
                    uint64_t exposures) const;
    void Layout(uint32_t windowId, SDL_Surface* surface, const PictureView& picture, uint64_t exposures);
    // Draws the picture's area scaled into the surface and answers the window rectangle it covers.
    IntRect Draw(SDL_Surface* surface, const PictureView& picture, const IntRect& area);
    // One window row of the drawn columns from one row of the area in the window's format.
    void ScaleRow(uint8_t* to, const uint8_t* from) const;

    uint32_t windowId_ = 0;
    const SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    uint32_t surfaceFormat_ = 0;
    int bytes_ = 0;  // per window pixel
    int pictureWidth_ = 0, pictureHeight_ = 0;
    uint32_t pictureFormat_ = 0;
    uint64_t exposures_ = 0;
    bool valid_ = false;
    LetterboxGrid grid_;
    std::vector<int> picks_;        // the drawn columns' pixels, counted from the area's left edge
    bool unscaled_ = false;         // picks_ is 0, 1, 2, ...: the area's pixels one for one
    bool words_ = false;            // 32-bit pixels, every row of both sides aligned for them
    std::vector<uint8_t> scratch_;  // the changed area in the window's format
};

}  // namespace platform
