#pragma once
#include "framework/plinth/BasicEvent.h"
#include "framework/plinth/EventKinds.h"
#include "framework/plinth/Point.h"

namespace zelvo::plinth {

// A pointer event. Button and wheel events carry no point: their position is the cursor as the
// last move left it, read when the event is read.
class CursorEvent : public events::CursorEvent, public BasicEvent {
public:
    explicit CursorEvent(const Input& input) : BasicEvent(input) {}
    Point position() const { return input().cursor(); }
};

class SelectPressEvent : public CursorEvent {
    using CursorEvent::CursorEvent;
};
class SelectReleaseEvent : public CursorEvent {
    using CursorEvent::CursorEvent;
};
// A left double click, sent after its SelectPressEvent.
class OpenEvent_ : public CursorEvent {
    using CursorEvent::CursorEvent;
};
class ContextPressEvent : public CursorEvent {
    using CursorEvent::CursorEvent;
};
class ContextReleaseEvent : public CursorEvent {
    using CursorEvent::CursorEvent;
};
// A right double click, sent after its ContextPressEvent.
class ContextOpenEvent : public CursorEvent {
    using CursorEvent::CursorEvent;
};
class MiddlePressEvent : public CursorEvent {
    using CursorEvent::CursorEvent;
};
class MiddleReleaseEvent : public CursorEvent {
    using CursorEvent::CursorEvent;
};

// ±120 a notch, positive away from the user.
class WheelEvent : public CursorEvent {
public:
    WheelEvent(const Input& input, int delta) : CursorEvent(input), delta_(delta) {}
    int delta() const { return delta_; }

private:
    int delta_;
};

// The movement: the new cursor minus the previous one.
class PositionEvent : public CursorEvent {
public:
    PositionEvent(const Input& input, Point movement) : CursorEvent(input), movement_(movement) {}
    Point movement() const { return movement_; }

private:
    Point movement_;
};

}  // namespace zelvo::plinth
