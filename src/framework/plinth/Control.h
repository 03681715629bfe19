#pragma once
#include <memory>
#include <string>

#include "framework/plinth/EventResult.h"
#include "framework/plinth/Point.h"

namespace Plinth {
class Graphics;
class Widget;
}  // namespace Plinth

namespace zelvo::plinth {

namespace events {
class Event;
}
class Control_Impl_;

// The base of every visible element of a screen. It lives in an engine widget of its own and
// takes its input from the framework's events; placement may come from the skin.
class Control {
public:
    Control();
    // Placed from "<path>/@position" and "<path>/@dimensions" when the path is not empty.
    explicit Control(const std::string& skin_path);
    Control(Control& parent, const std::string& skin_path);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    // Leaves the parent and lets go of its children (they stay alive, parentless).
    virtual ~Control();

    virtual std::shared_ptr<Control> tooltip() const;
    virtual EventResult accepts(events::Event& event);
    virtual EventResult handle(events::Event& event);
    virtual void draw(Plinth::Graphics& g);
    // The point may be changed; a move back to the current position cancels the move.
    virtual void on_moving(Point& position);
    virtual void on_moved();
    virtual void on_resizing(Point& size);
    virtual void on_resized();
    // The engine's pointer calls end here; controls take their input from events.
    virtual void on_cursor_move(int x, int y);
    virtual void on_cursor_enter();
    virtual void on_cursor_leave();
    virtual void on_select_press(int x, int y);
    virtual void on_select_release(int x, int y);
    virtual void on_open(int x, int y);
    virtual void on_context_press(int x, int y);
    virtual void on_context_release(int x, int y);
    virtual void on_context_open(int x, int y);

    void add_child(Control& child);
    void detach();
    Control* parent() const;

    void set_visible(bool visible);
    void hide() { set_visible(false); }
    bool is_visible() const;
    void set_enabled(bool enabled);
    void disable() { set_enabled(false); }
    bool is_enabled() const;
    void set_hand_cursor(bool hand);
    // A layer that only paints over others lets the pointer through to what lies below it, so
    // that the hand and the hover follow what the player sees; its own events still come.
    void let_pointer_through();
    void invalidate();

    const std::string& skin_path() const;
    Point position() const;
    Point absolute_position() const;
    Point size() const;
    void set_position(Point position);
    // Negative components become 0.
    void set_size(Point size);
    // Right and bottom edges excluded.
    bool contains(Point screen_point) const;
    void set_tooltip(std::shared_ptr<Control> tooltip);
    // Draws the control and its descendants with the origin at (x, y); the graphics is left as
    // it was.
    void draw_to(Plinth::Graphics& g, int x, int y);

    // Expires when the control goes, for lists that may outlive it.
    std::weak_ptr<const void> life() const { return life_; }

    Plinth::Widget& widget() const;
    // The control whose widget this is, or null for a plain engine widget.
    static Control* of_widget(Plinth::Widget* widget);

private:
    void place_from_skin();

    std::unique_ptr<Control_Impl_> impl_;
    std::shared_ptr<const void> life_ = std::make_shared<int>(0);
};

// Moves the control to its skin position adjusted by "<path>/@align": "center" by half its
// width, "right" by its whole width. Needs both keys.
void align_control(Control& control, const std::string& skin_path);

}  // namespace zelvo::plinth
