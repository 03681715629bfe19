#pragma once

namespace zelvo::plinth {
class Control;
}

// The abstract kinds of event, whatever their source. Controls tell kinds apart by dynamic type.
namespace zelvo::plinth::events {

class Event {
public:
    virtual ~Event() = default;
    // The first control whose handle answered true, or null while none has.
    Control* handler() const { return handler_; }
    void set_handler(Control* control) { handler_ = control; }

private:
    Control* handler_ = nullptr;
};

class CursorEvent : public Event {};

class KeyboardEvent : public Event {};

}  // namespace zelvo::plinth::events
