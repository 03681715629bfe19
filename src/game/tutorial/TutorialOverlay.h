#pragma once
#include "framework/plinth/Point.h"

namespace Plinth {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Plinth

namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

class BoardManager;
class CellSkin;
struct CellIndex;

// What every tutorial screen shares: a window-sized veil with holes cut around what is being
// explained, drawn over everything with a fading alpha.

// The veil's darkness: black at this alpha over the whole window.
inline constexpr int kOverlayShadeAlpha = 125;

// Clears the image, then lays black at kOverlayShadeAlpha over all of it.
void shade_overlay(Plinth::MemoryImage& overlay);

// Cuts the shape of `shape` into the overlay with its corner at `point`: each overlay pixel under
// the shape keeps its colour and loses as much of its alpha as the shape pixel has (an opaque shape
// pixel leaves a clear hole, a soft edge a soft hole). Parts of the shape outside the overlay are
// skipped.
void cut_overlay_hole(Plinth::MemoryImage& overlay, zelvo::plinth::Point point, Plinth::Image& shape);

// Cuts the current picture of the cell's view where the board shows it, so the hole has the
// flower's shape.
void cut_overlay_cell_hole(Plinth::MemoryImage& overlay, BoardManager& board, const CellSkin& skin,
                           const CellIndex& cell);

// Cuts the shape the control draws, where it stands on the screen.
void cut_overlay_control_hole(Plinth::MemoryImage& overlay, zelvo::plinth::Control& control);

// Draws the overlay at the window's corner: plainly at alpha 1, tinted white at the alpha when it is
// above 0, not at all otherwise.
void draw_overlay(Plinth::Graphics& g, Plinth::Image& overlay, float alpha);

// One game step of a fade; each takes half a second. They answer true on the step that ends the
// fade, leaving alpha exactly at 1 or 0.
bool fade_overlay_in(float& alpha, float dt);
bool fade_overlay_out(float& alpha, float dt);

}  // namespace zelvo::kandrel
