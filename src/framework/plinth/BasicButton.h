#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/plinth/Control.h"

namespace Plinth {
class MemoryImage;
}

namespace zelvo::plinth {

// A push button fed by the framework's events: it tracks hover (active) and press (selected),
// hit-tests against an optional pixel mask, plays a state sound on every change and runs its
// click callback on a release inside after a press inside.
class BasicButton : public Control {
public:
    // Reads "<path>/input_mask" (image) and "<path>/sound@path" (a pattern with "%state%").
    BasicButton(Control& parent, const std::string& skin_path);
    ~BasicButton() override;

    std::shared_ptr<Control> tooltip() const override;
    EventResult accepts(events::Event& event) override;
    EventResult handle(events::Event& event) override;

    // Each plays the state sound ("selected", "deselected", "activated", "deactivated").
    virtual void on_selected();
    virtual void on_deselected();
    virtual void on_activated();
    virtual void on_deactivated();

    void set_on_click(std::function<void()> callback) { on_click_ = std::move(callback); }
    // The button shows the hand itself, over the mask's opaque pixels only.
    void use_hand_cursor();
    bool is_selected() const { return selected_; }
    bool is_active() const { return active_; }
    // The mask's opaque pixels, or the whole rectangle without a mask.
    bool hits(Point screen_point) const;

private:
    void play_state_sound(const char* state) const;
    void handle_position(Point point, bool handled);
    void select_cursor(bool inside, bool handled);

    std::function<void()> on_click_;
    bool selected_ = false;
    bool active_ = false;
    std::unique_ptr<Plinth::MemoryImage> input_mask_;
    std::string sound_path_;
    bool own_hand_cursor_ = false;
    bool hand_cursor_shown_ = false;
};

}  // namespace zelvo::plinth
