#pragma once
#include <cstdint>

namespace zelvo::plinth {

// The answer of a control's accepts and handle: one byte, false by default.
class EventResult {
public:
    EventResult() = default;
    EventResult(bool value) : value_(value ? 1 : 0) {}
    operator bool() const { return value_ != 0; }

private:
    uint8_t value_ = 0;
};

}  // namespace zelvo::plinth
