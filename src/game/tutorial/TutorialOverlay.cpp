/*
 * Builds and draws the dark veil that tutorials lay over the game. A caller shades the whole
 * image, then cuts holes shaped like an image, a board cell or a control, and draws the result
 * each frame at an alpha moved by the two fade functions. Holes change only the veil's own pixels;
 * the fade is applied on top of them when drawing.
 */
#include "game/tutorial/TutorialOverlay.h"

#include <cstdint>

#include "engine/graphics/Color.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"
#include "game/board/BoardManager.h"
#include "game/board/CellIndex.h"
#include "game/board/CellSkin.h"
#include "game/board/CellView.h"
#include "game/board/CellViews.h"

namespace zelvo::kandrel {

namespace {

// Both fades run at this many alpha units a second.
constexpr float kTutorialOverlayFadeRate = 2.0f;
constexpr int kTutorialOverlayOpaque = 255;

uint32_t with_alpha(uint32_t pixel, uint32_t alpha) { return (pixel & 0x00FFFFFFu) | (alpha << 24); }

// The overlay alpha left under a shape pixel of alpha `shape`, rounded to nearest.
uint32_t cut_alpha(uint32_t overlay, uint32_t shape) {
    // An opaque shape pixel leaves 0 and a clear one changes nothing. Between them, a veil of 200
    // under a shape of 51 keeps 200 * 204 / 255 = 160.
    return static_cast<uint32_t>(
        static_cast<double>(overlay) * (kTutorialOverlayOpaque - shape) / kTutorialOverlayOpaque + 0.5);
}

}  // namespace

void shade_overlay(Plinth::MemoryImage& overlay) {
    // Clearing first removes earlier holes and keeps a second shade from building up on the first.
    overlay.ClearPixels();
    Plinth::Graphics g(&overlay);
    g.SetColor(Plinth::Color(0, 0, 0, kOverlayShadeAlpha));
    g.FillRect(0, 0, overlay.GetWidth(), overlay.GetHeight());
}

void cut_overlay_hole(Plinth::MemoryImage& overlay, zelvo::plinth::Point point, Plinth::Image& shape) {
    // The shape is rendered first so that every kind of image (a palette, a sheet of cels) yields
    // plain pixels to read.
    Plinth::MemoryImage rendered(nullptr);
    rendered.Allocate(shape.GetWidth(), shape.GetHeight());
    rendered.ClearPixels();
    Plinth::Graphics(&rendered).DrawImageAt(&shape, 0, 0);
    const uint32_t* source = rendered.GetPixels();
    uint32_t* dest = overlay.GetPixels();
    if (!source || !dest) return;
    for (int y = 0; y < rendered.GetHeight(); ++y) {
        // Parts of the shape outside the overlay are skipped: at point.x = -3 its first three
        // columns cut nothing.
        const int oy = point.y + y;
        if (oy < 0 || oy >= overlay.GetHeight()) continue;
        for (int x = 0; x < rendered.GetWidth(); ++x) {
            const int ox = point.x + x;
            if (ox < 0 || ox >= overlay.GetWidth()) continue;
            uint32_t& pixel = dest[oy * overlay.GetWidth() + ox];
            // Cuts add up where shapes overlap, because each works on the alpha left by the one
            // before.
            pixel = with_alpha(pixel, cut_alpha(pixel >> 24, source[y * rendered.GetWidth() + x] >> 24));
        }
    }
    // The pixels were written directly, so the image has to be told.
    overlay.NotePixelsChanged();
}

void cut_overlay_cell_hole(Plinth::MemoryImage& overlay, BoardManager& board, const CellSkin& skin,
                           const CellIndex& cell) {
    const CellView& view = board.views().at(cell);
    Plinth::Image* image = view.image();
    if (!image) return;
    const zelvo::plinth::Point origin = skin.board_origin();
    cut_overlay_hole(overlay, {origin.x + view.x(), origin.y + view.y()}, *image);
}

// The control is painted aside on a clear image, so the hole follows its visible shape and not its
// rectangle.
void cut_overlay_control_hole(Plinth::MemoryImage& overlay, zelvo::plinth::Control& control) {
    const zelvo::plinth::Point size = control.size();
    if (size.x <= 0 || size.y <= 0) return;
    Plinth::MemoryImage drawn(nullptr);
    drawn.Allocate(size.x, size.y);
    drawn.ClearPixels();
    {
        Plinth::Graphics g(&drawn);
        control.draw_to(g, 0, 0);
    }
    cut_overlay_hole(overlay, control.absolute_position(), drawn);
}

void draw_overlay(Plinth::Graphics& g, Plinth::Image& overlay, float alpha) {
    // An exact comparison works because fade_overlay_in ends by storing 1.0f itself.
    if (alpha == 1.0f) {
        g.DrawImageAt(&overlay, 0, 0);
        return;
    }
    if (alpha <= 0.0f) return;
    g.SaveState();
    g.SetColor(Plinth::Color(kTutorialOverlayOpaque, kTutorialOverlayOpaque, kTutorialOverlayOpaque,
                             static_cast<int>(alpha * kTutorialOverlayOpaque + 0.5f)));
    g.SetTintImages(true);
    g.DrawImageAt(&overlay, 0, 0);
    g.RestoreState();
}

// Returns true once the veil is full. With dt = 0.25 the alpha goes 0.5, then 1, and the second
// call returns true.
bool fade_overlay_in(float& alpha, float dt) {
    alpha += kTutorialOverlayFadeRate * dt;
    if (alpha < 1.0f) return false;
    alpha = 1.0f;
    return true;
}

// The value is clamped at 0, and a veil already there reports true at once.
bool fade_overlay_out(float& alpha, float dt) {
    alpha -= kTutorialOverlayFadeRate * dt;
    if (alpha > 0.0f) return false;
    alpha = 0.0f;
    return true;
}

}  // namespace zelvo::kandrel
