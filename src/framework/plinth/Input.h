#pragma once
#include <array>
#include <cstdint>

#include "framework/plinth/Point.h"

namespace zelvo::plinth {

// The input state events are read against: the cursor in client coordinates and one byte per
// virtual-key code. The screen system keeps it current around each dispatch.
class Input {
public:
    static constexpr int kKeyCount = 256;

    virtual ~Input() = default;

    void set_cursor(Point cursor) { cursor_ = cursor; }
    Point cursor() const { return cursor_; }
    // A code outside 0-255 changes nothing and reads as up.
    void set_key_state(int key, bool down) {
        if (key >= 0 && key < kKeyCount) keys_[static_cast<size_t>(key)] = down ? 1 : 0;
    }
    bool is_key_down(int key) const {
        return key >= 0 && key < kKeyCount && keys_[static_cast<size_t>(key)] == 1;
    }

private:
    Point cursor_;
    std::array<uint8_t, kKeyCount> keys_{};
};

}  // namespace zelvo::plinth
