#pragma once
#include <memory>

namespace zelvo::screens {

class ScreenSystem;

// The base of every screen: it knows its system, whether it is active and whether it was pushed
// as modal. The system calls the hooks as requests are applied.
class Screen {
public:
    explicit Screen(ScreenSystem* system);
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    // A screen still on the stack leaves a null entry in its place (and queues a pop when it was
    // the active top); its waiting requests go with it.
    virtual ~Screen();

    virtual void on_activate() {}
    virtual void on_deactivate() {}
    virtual void on_request_queued_uncovered() {}
    virtual void on_activated() {}
    virtual void on_deactivated() {}
    virtual void on_request_queued() {}
    virtual void on_calculate() {}

    ScreenSystem* system() const;
    bool is_active() const;
    bool is_modal() const;
    // Calls on_activate or on_deactivate only when the flag changes.
    void set_active(bool active);

private:
    friend class ScreenSystem;
    void mark_modal();
    void forget_system();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::screens
