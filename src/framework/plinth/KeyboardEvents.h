#pragma once
#include <cstdint>

#include "framework/plinth/BasicEvent.h"
#include "framework/plinth/EventKinds.h"

namespace zelvo::plinth {

// A keyboard event; the key states are the input's, which is updated after the dispatch, so a
// press sees its own key still up and a release sees it still down.
class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
public:
    explicit KeyboardEvent(const Input& input) : BasicEvent(input) {}
    bool is_key_down(int key) const { return input().is_key_down(key); }
};

class KeyEvent : public KeyboardEvent {
public:
    KeyEvent(const Input& input, int key, int repeat) : KeyboardEvent(input), key_(key), repeat_(repeat) {}
    int key() const { return key_; }
    // Non-zero for an auto-repeated press.
    int repeat() const { return repeat_; }

private:
    int key_;
    int repeat_;
};

class KeyPressEvent : public KeyEvent {
    using KeyEvent::KeyEvent;
};

class KeyReleaseEvent : public KeyEvent {
public:
    KeyReleaseEvent(const Input& input, int key) : KeyEvent(input, key, 0) {}
};

// One character in the system's code page.
class CharEvent : public KeyboardEvent {
public:
    CharEvent(const Input& input, char character, uint8_t repeat)
        : KeyboardEvent(input), character_(character), repeat_(repeat) {}
    char character() const { return character_; }
    uint8_t repeat() const { return repeat_; }

private:
    char character_;
    uint8_t repeat_;
};

}  // namespace zelvo::plinth
