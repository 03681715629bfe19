#pragma once
#include <cstdint>

#include "framework/plinth/Point.h"
#include "game/board/Cell.h"

namespace Plinth {
class Graphics;
class Image;
}  // namespace Plinth

namespace zelvo::kandrel {

class CellGrid;
class CellSkin;

// The sprite of one board position: the image for its cell's kind and state with the overlay on
// top, and what the animations change. It names its cell by (grid, index), so a grid that is
// read again while views exist never leaves a view pointing at freed cells.
class CellView {
public:
    // A null skin gives no images (boards that are never drawn).
    CellView(CellGrid& grid, int32_t index, const CellSkin* skin);

    const Cell& cell() const;
    Cell& cell();
    int32_t index() const { return index_; }
    Plinth::Image* image() const { return image_; }

    // Reads the image again after the cell's kind or state changed.
    void refresh_image();

    void hold() { ++busy_; }
    void release() { --busy_; }
    bool is_busy() const { return busy_ > 0; }
    int32_t busy_count() const { return busy_; }

    void set_moving_out(bool on) { moving_out_ = on; }
    bool is_moving_out() const { return moving_out_; }

    float alpha() const { return alpha_; }
    void set_alpha(float alpha);
    float scale() const { return scale_; }
    void set_scale(float scale);

    // The integer position; the float position follows and is not the one drawn.
    void set_position(zelvo::plinth::Point point);
    // The float position is drawn; the integer one is it rounded.
    void set_float_position(float x, float y);
    int x() const { return x_; }
    int y() const { return y_; }
    float fx() const { return fx_; }
    float fy() const { return fy_; }
    bool uses_float() const { return use_float_; }

    void draw(Plinth::Graphics& graphics) const;

private:
    Plinth::Image* overlay_image() const;
    // At the float position when it is the one in use, else at the integer one.
    void draw_at_position(Plinth::Graphics& graphics, Plinth::Image* image) const;
    void draw_image(Plinth::Graphics& graphics, Plinth::Image* image) const;

    CellGrid* grid_;
    int32_t index_;
    const CellSkin* skin_;
    Plinth::Image* image_ = nullptr;
    int x_ = 0;
    int y_ = 0;
    float fx_ = 0;
    float fy_ = 0;
    float alpha_ = 1.0f;
    float scale_ = 1.0f;
    int32_t busy_ = 0;
    bool moving_out_ = false;
    bool use_float_ = false;
};

}  // namespace zelvo::kandrel
