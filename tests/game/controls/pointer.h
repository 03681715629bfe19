#pragma once
// The player's pointer as the framework's dispatch hands it to one control: each call builds the
// event, asks the control whether it accepts it and, when it does, returns what handling it
// answered.
#include <gtest/gtest.h>

#include "framework/plinth/Control.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/Input.h"

namespace kandrel::test {

class Pointer {
public:
    bool move_to(zelvo::plinth::Control& control, zelvo::plinth::Point at) {
        input_.set_cursor(at);
        zelvo::plinth::PositionEvent event(input_, {0, 0});
        return deliver(control, event, nullptr);
    }
    // At the point of the last move unless given; `earlier` had the event first.
    bool select(zelvo::plinth::Control& control, zelvo::plinth::Control* earlier = nullptr) {
        zelvo::plinth::SelectPressEvent event(input_);
        return deliver(control, event, earlier);
    }
    bool select_at(zelvo::plinth::Control& control, zelvo::plinth::Point at,
                   zelvo::plinth::Control* earlier = nullptr) {
        input_.set_cursor(at);
        return select(control, earlier);
    }
    bool context(zelvo::plinth::Control& control) {
        zelvo::plinth::ContextPressEvent event(input_);
        return deliver(control, event, nullptr);
    }
    const zelvo::plinth::Input& input() const { return input_; }

private:
    static bool deliver(zelvo::plinth::Control& control, zelvo::plinth::events::Event& event,
                        zelvo::plinth::Control* earlier) {
        event.set_handler(earlier);
        EXPECT_TRUE(control.accepts(event));
        return control.handle(event);
    }

    zelvo::plinth::Input input_;
};

}  // namespace kandrel::test
