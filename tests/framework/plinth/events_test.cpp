/*
 * Checks the input state and the event classes built on it. Input holds the cursor and a table of
 * key states; the events take an Input when they are made and ask it again when they are read, so
 * a later change shows through an earlier event. Other values, such as a movement, a key code or a
 * repeat count, belong to the event itself. Controls tell events apart with dynamic_cast, so the
 * class hierarchy is tested as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/KeyboardEvents.h"

namespace {

using namespace zelvo::plinth;

TEST(Input, KeysOutsideTheTableChangeNothingAndReadAsUp) {
    Input input;
    EXPECT_EQ(input.cursor(), Point{});
    // Both ends of the table, 0 and 255, and one key between them.
    for (int key : {0, 13, 255}) {
        EXPECT_FALSE(input.is_key_down(key));
        input.set_key_state(key, true);
        EXPECT_TRUE(input.is_key_down(key));
        input.set_key_state(key, false);
        EXPECT_FALSE(input.is_key_down(key));
    }
    // The nearest keys outside on either side, -1 and 256, and one far off: setting them is
    // ignored.
    for (int key : {-1, 256, 1000}) {
        input.set_key_state(key, true);
        EXPECT_FALSE(input.is_key_down(key));
    }
}

// Which kinds an event answers to, by dynamic type, as controls test them.
std::string KindsOf(events::Event& e) {
    // The checks are independent, not a chain of else, so every matching base class adds its word,
    // always in this order.
    std::string s;
    if (dynamic_cast<events::CursorEvent*>(&e)) s += "cursor ";
    if (dynamic_cast<events::KeyboardEvent*>(&e)) s += "keyboard ";
    if (dynamic_cast<BasicEvent*>(&e)) s += "basic ";
    if (dynamic_cast<SelectPressEvent*>(&e)) s += "select-press ";
    if (dynamic_cast<OpenEvent_*>(&e)) s += "open ";
    if (dynamic_cast<KeyEvent*>(&e)) s += "key ";
    if (dynamic_cast<KeyPressEvent*>(&e)) s += "key-press ";
    if (dynamic_cast<KeyReleaseEvent*>(&e)) s += "key-release ";
    if (dynamic_cast<CharEvent*>(&e)) s += "char ";
    return s;
}

TEST(Events, KindsAreToldApartByDynamicType) {
    Input input;
    struct Case {
        std::unique_ptr<events::Event> event;
        const char* kinds;
    };
    // The context and wheel events have no check of their own in KindsOf, so just their base
    // classes show.
    Case cases[] = {
        {std::make_unique<SelectPressEvent>(input), "cursor basic select-press "},
        {std::make_unique<OpenEvent_>(input), "cursor basic open "},
        {std::make_unique<ContextOpenEvent>(input), "cursor basic "},
        {std::make_unique<WheelEvent>(input, -120), "cursor basic "},
        {std::make_unique<KeyPressEvent>(input, 13, 0), "keyboard basic key key-press "},
        {std::make_unique<KeyReleaseEvent>(input, 13), "keyboard basic key key-release "},
        {std::make_unique<CharEvent>(input, 'a', 0), "keyboard basic char "},
    };
    for (Case& c : cases) {
        EXPECT_EQ(KindsOf(*c.event), c.kinds);
        EXPECT_EQ(c.event->handler(), nullptr);
    }
}

TEST(Events, ReadTheInputWhenRead) {
    Input input;
    input.set_cursor({5, 6});
    SelectPressEvent press(input);
    PositionEvent move(input, {3, -4});
    WheelEvent wheel(input, -120);
    // Moved after the events were made: press must report (7, 8), not the (5, 6) of its
    // construction.
    input.set_cursor({7, 8});
    // A button event has no point of its own: it reports where the last move left the cursor.
    EXPECT_EQ(press.position(), (Point{7, 8}));
    EXPECT_EQ(move.movement(), (Point{3, -4}));
    EXPECT_EQ(wheel.delta(), -120);

    KeyPressEvent key(input, 65, 1);
    // A character above 127 is negative where char is signed; it must come back unchanged.
    CharEvent ch(input, '\xE9', 1);
    EXPECT_FALSE(key.is_key_down(65));
    // The key goes down only after the event was made, and the same event then reads it as down.
    input.set_key_state(65, true);
    EXPECT_TRUE(key.is_key_down(65));
    EXPECT_EQ(key.key(), 65);
    EXPECT_EQ(key.repeat(), 1);
    EXPECT_EQ(KeyReleaseEvent(input, 65).repeat(), 0);
    EXPECT_EQ(ch.character(), '\xE9');
    EXPECT_EQ(ch.repeat(), 1);
}

}  // namespace
