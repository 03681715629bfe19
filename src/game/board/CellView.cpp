/*
 * Draws one board cell as a sprite whose position, opacity and scale are set from outside. The
 * flower image is looked up once and cached, while the overlay is read from the grid's cell at
 * each draw. A changed kind or state therefore shows only after refresh_image(), but a changed
 * overlay shows at the next draw.
 */
#include "game/board/CellView.h"

#include "engine/graphics/Graphics.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"

namespace zelvo::kandrel {

CellView::CellView(CellGrid& grid, int32_t index, const CellSkin* skin)
    : grid_(&grid), index_(index), skin_(skin) {
    refresh_image();
}

const Cell& CellView::cell() const { return grid_->at_index(index_); }
Cell& CellView::cell() { return grid_->at_index(index_); }

void CellView::refresh_image() { image_ = skin_ ? skin_->image_for_cell(cell()) : nullptr; }

void CellView::set_alpha(float alpha) { alpha_ = alpha < 0 ? 0.0f : alpha > 1 ? 1.0f : alpha; }

void CellView::set_scale(float scale) { scale_ = scale < 0 ? 0.0f : scale; }

void CellView::set_position(zelvo::plinth::Point point) {
    x_ = point.x;
    y_ = point.y;
    // The float pair must follow, since a faded and scaled image is placed from fx_ and fy_ even
    // in integer mode.
    fx_ = static_cast<float>(point.x);
    fy_ = static_cast<float>(point.y);
    use_float_ = false;
}

void CellView::set_float_position(float x, float y) {
    fx_ = x;
    fy_ = y;
    // From 0 up, the added half rounds to the nearest pixel: 10.4 gives 10 and 10.5 gives 11.
    x_ = static_cast<int>(x + 0.5f);
    y_ = static_cast<int>(y + 0.5f);
    use_float_ = true;
}

Plinth::Image* CellView::overlay_image() const {
    if (!skin_) return nullptr;
    switch (cell().overlay()) {
        case overlay_weed: return skin_->weed_image();
        case overlay_web: return skin_->web_image();
        case overlay_ice: return skin_->ice_image();
        case overlay_butterfly: return skin_->butterfly_image();
        default: return nullptr;
    }
}

void CellView::draw(Plinth::Graphics& graphics) const {
    // The setters clamp to exactly 0, so these comparisons work; a cell without an image shows no
    // overlay either.
    if (!image_ || alpha_ == 0 || scale_ == 0) return;
    draw_image(graphics, image_);
    if (Plinth::Image* overlay = overlay_image()) draw_image(graphics, overlay);
}

void CellView::draw_at_position(Plinth::Graphics& graphics, Plinth::Image* image) const {
    if (use_float_) {
        graphics.DrawImageAtF(image, fx_, fy_);
    } else {
        graphics.DrawImageAt(image, x_, y_);
    }
}

void CellView::draw_image(Plinth::Graphics& graphics, Plinth::Image* image) const {
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    const int sw = static_cast<int>(static_cast<float>(w) * scale_ + 0.5f);
    const int sh = static_cast<int>(static_cast<float>(h) * scale_ + 0.5f);
    if (alpha_ == 1.0f) {
        if (scale_ == 1.0f) {
            draw_at_position(graphics, image);
        } else {
            // Centres the scaled image on the area of the full-sized one: a width of 40 at scale
            // 0.5 gives sw 20 and an offset of 10.
            graphics.DrawImageStretched(image, x_ + (w - sw) / 2, y_ + (h - sh) / 2, sw, sh);
        }
        return;
    }
    // Without the saved state, colour and tinting would carry over to later drawing. Alpha 0.5
    // becomes 128 of 255.
    graphics.SaveState();
    graphics.SetColor(Plinth::Color(255, 255, 255, static_cast<int>(alpha_ * 255 + 0.5f)));
    graphics.SetTintImages(true);
    if (scale_ == 1.0f) {
        draw_at_position(graphics, image);
    } else {
        const int x = static_cast<int>(fx_ + static_cast<float>(w - sw + 1) * 0.5f);
        const int y = static_cast<int>(fy_ + static_cast<float>(h - sh + 1) * 0.5f);
        graphics.DrawImageStretched(image, x, y, sw, sh);
    }
    graphics.RestoreState();
}

}  // namespace zelvo::kandrel
