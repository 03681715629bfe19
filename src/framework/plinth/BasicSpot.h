#pragma once
#include "framework/plinth/Point.h"

namespace Plinth {
class Graphics;
}

namespace zelvo::plinth {

// A lightweight drawable: a rectangle with a visible flag, drawn by its owner from its own
// drawing hook. No widget, no input.
class BasicSpot {
public:
    BasicSpot() = default;
    virtual ~BasicSpot() = default;

    void draw(Plinth::Graphics* g) {
        if (visible_) draw_impl(g);
    }
    bool update(float seconds) { return update_impl(seconds); }
    void set_position(Point position);
    void set_size(int width, int height);
    Point size() const { return {right_ - left_, bottom_ - top_}; }
    Point position() const { return {left_, top_}; }
    // There is no way back.
    void hide() { visible_ = false; }
    bool is_visible() const { return visible_; }

protected:
    virtual void draw_impl(Plinth::Graphics* g) { (void)g; }
    // True when the spot changed.
    virtual bool update_impl(float seconds) {
        (void)seconds;
        return false;
    }
    virtual void on_moved() {}
    virtual void on_resized() {}

private:
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    bool visible_ = true;
};

}  // namespace zelvo::plinth
