#pragma once
#include <cstdint>
#include <memory>

#include "framework/screens/ScreenSystem.h"

namespace Plinth {
class Graphics;
class WidgetManager;
}

namespace zelvo::plinth {

class BasicScreen;
class Control;
class Input;
class ResourceManager;

// The screen stack bound to the engine: a pushed screen's root widget becomes a top-level widget
// inside a modal layer of its own. It also turns window messages into events, offers them to the
// controls of the visible screens and pops up tooltips.
class ScreenSystem : public screens::ScreenSystem {
public:
    // The engine's modal masks for a modal screen: added to and removed from the widgets below.
    // Nothing is added: the screens below invalidate themselves when they change, and repainting
    // them on every update would keep a still dialogue presenting a full frame each time.
    static constexpr int kModalAddMask = 0;
    static constexpr int kModalRemoveMask = 48;

    ScreenSystem(Plinth::WidgetManager* widgets, ResourceManager* resources);
    ~ScreenSystem() override;

    void attach_screen(screens::Screen* screen) override;
    void attach_modal_screen(screens::Screen* screen) override;
    void detach_top_screen() override;
    void detach_covered_screen(screens::Screen* screen) override;
    void on_updated() override;

    void dispatch_message(uint32_t message, uint32_t wParam, int32_t lParam);

    Plinth::WidgetManager* widget_manager() const;
    ResourceManager* resource_manager() const;
    const Input& input() const;
    int modal_count() const;
    std::shared_ptr<Control> tooltip() const;
    void set_cursor(int cursor);
    void switch_screen_mode(bool windowed, bool use3d);

    // The overlay layer: controls shown above the screens, outside the stack (hint and speech
    // balloons). Given `over`, the control goes right above the top-level layer that holds `over`
    // (its screen, or another overlay), so that screens pushed later stay above it; else on top.
    void show_overlay(Control& overlay, const Control* over = nullptr);
    // Nothing when the control is not shown.
    void hide_overlay(Control& overlay);
    // What a top-level tooltip or overlay was shown for: the control whose tooltip it is, or the
    // one it was shown over; null when it was shown for nothing or that control has gone. Tells
    // a dialogue's own balloons from those left over the screens below it.
    const Control* shown_for(const Control& top) const;
    // Every layer, screens and overlays, bottom first.
    void paint_layers(Plinth::Graphics& g) const;

    // Called by a basic screen that goes: its layer and widget leave even when its stack entry
    // is already null or it lies covered.
    void forget_basic_screen(BasicScreen* screen);

    struct Impl;

private:
    void attach(screens::Screen* screen, bool modal);
    void detach(BasicScreen* screen);
    std::unique_ptr<Impl> impl_;
};

// Whether the display's 3-D test passed.
bool is_3d_accelerated();

}  // namespace zelvo::plinth
