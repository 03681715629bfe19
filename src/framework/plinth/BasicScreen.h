#pragma once
#include <memory>
#include <string>

#include "framework/plinth/Point.h"
#include "framework/screens/Screen.h"

namespace Plinth {
class Graphics;
class MemoryImage;
}  // namespace Plinth

namespace zelvo::plinth {

class PushScreenEffect;
class ScreenControl;
class ScreenSystem;

// The base of every screen of the game: a root control from the skin path, a dim overlay that
// darkens what lies below a modal screen, and an optional push effect shown instead of the screen
// when it is pushed.
class BasicScreen : public screens::Screen {
public:
    BasicScreen(ScreenSystem* system, const std::string& skin_path);
    ~BasicScreen() override;

    void on_activate() override;
    void on_deactivate() override;
    void on_activated() override;
    void on_calculate() override;

    virtual void on_pushed();
    virtual void on_popped() {}
    virtual void on_escape() {}
    virtual void on_enter() {}
    virtual void draw(Plinth::Graphics& g) { (void)g; }
    // Null: no effect.
    virtual PushScreenEffect* create_push_effect() { return nullptr; }

    // Throws std::logic_error "There is no control installed." when there is none.
    ScreenControl& control() const;
    const std::string& skin_path() const;
    Point size() const;
    float dim_level() const;
    // alpha = level * 255 rounded; the overlay is filled with black of that alpha.
    void set_dim_level(float level);
    // A modal screen's overlay first, then the root control.
    void set_visible(bool visible);
    void hide() { set_visible(false); }
    ScreenSystem* framework_system() const;
    // The dim overlay's image, and whether the overlay shows.
    Plinth::MemoryImage& dim_image() const;
    bool dim_shown() const;
    bool effect_running() const;

    struct Impl;

private:
    void end_effect();
    void fill_dim_image() const;
    void show_dim(bool shown);
    std::unique_ptr<Impl> impl_;
};

// A picture of the screen's root control and its children, owned by the caller.
Plinth::MemoryImage* snapshot_screen(BasicScreen& screen);

}  // namespace zelvo::plinth
