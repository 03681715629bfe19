#pragma once
#include <memory>

namespace zelvo::screens {

class Screen;

// The stack of screens and the queue of requests that change it. Requests are applied in order
// at the start of the next game step; the stack tells its subclass through hooks. It does not
// own its screens.
class ScreenSystem {
public:
    enum Command {
        kPush = 0,
        kPushModal = 1,
        kReserved = 2,
        kPop = 3,
        kPopTo = 4,
        kPopAll = 5,
    };

    ScreenSystem();
    ScreenSystem(const ScreenSystem&) = delete;
    ScreenSystem& operator=(const ScreenSystem&) = delete;
    virtual ~ScreenSystem();

    virtual void on_push_requested(Screen* screen) { (void)screen; }
    virtual void on_push_modal_requested(Screen* screen) { (void)screen; }
    virtual void on_pop_requested() {}
    virtual void attach_screen(Screen* screen) { (void)screen; }
    virtual void attach_modal_screen(Screen* screen) { (void)screen; }
    virtual void detach_top_screen() {}
    virtual void on_updated() {}
    // A screen named by a pop that a later push has covered leaves from under it.
    virtual void detach_covered_screen(Screen* screen) { (void)screen; }

    void push_screen(Screen* screen);
    void push_modal_screen(Screen* screen);
    // The pop names the screen on top now: pushes queued before it do not change what it pops.
    void pop_screen();
    // A pop of the named screen: from the top when it is there by then, else from under the top.
    // A screen under the top can go in the same step as the one above it.
    void pop_screen(Screen* named);
    void clear_screens();
    // Applies the queue, then on_updated, then on_calculate of every active screen, bottom first.
    void update();

    bool empty() const;
    bool requests_empty() const;
    // The last entry (null for a destroyed screen), or null when the stack is empty.
    Screen* top_screen() const;
    int depth() const;
    Screen* screen_at(int index) const;

private:
    friend class Screen;
    void add_member(Screen* screen);
    void forget_screen(Screen* screen);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::screens
