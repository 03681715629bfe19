#pragma once
#include <memory>
#include <vector>

#include "framework/plinth/Control.h"

namespace zelvo::plinth {
class AnimationSpot;
class App;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

// A trail of animated stars that spray from the mouse cursor and fall.
class CursorControl : public zelvo::plinth::Control {
public:
    // Along a fast movement a star every this many pixels.
    static constexpr int kTrailSpacing = 3;

    // Without an application the cursor is never in the window.
    explicit CursorControl(const zelvo::plinth::App* app);
    ~CursorControl() override;

    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override;
    // Records the cursor's new position; leaves the event to others.
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override;

    // Once per game step.
    void update(float dt);
    void clear();
    int star_count() const { return static_cast<int>(stars_.size()); }
    // Where the stars' frames are centred, in the order they were born; read by tests.
    std::vector<zelvo::plinth::Point> star_centres() const;

    void draw(Plinth::Graphics& g) override;

protected:
    // The cursor in the main window's client coordinates; false when it is outside the window
    // (or there is no window or application).
    virtual bool cursor_in_window(zelvo::plinth::Point& at) const;

private:
    struct CursorStar {
        std::shared_ptr<zelvo::plinth::AnimationSpot> spot;
        float vx = 0;
        float vy = 0;
        float start_x = 0;
        float start_y = 0;
        float elapsed = 0;
    };
    void spawn_along_path();
    void spawn_star(float x, float y);
    static void update_star(CursorStar& star, float dt);
    // Marks where the star's frame may be drawn for repainting.
    void invalidate_star(const CursorStar& star);
    static void centre_on(zelvo::plinth::AnimationSpot& spot, float x, float y);

    std::vector<CursorStar> stars_;
    std::vector<zelvo::plinth::Point> recorded_;
    const zelvo::plinth::App* app_;
};

}  // namespace zelvo::kandrel
