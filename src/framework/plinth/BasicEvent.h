#pragma once
#include "framework/plinth/Input.h"

namespace zelvo::plinth {

// The part of a concrete event that links it to the input state it was built from.
class BasicEvent {
public:
    explicit BasicEvent(const Input& input) : input_(&input) {}
    virtual ~BasicEvent() = default;
    const Input& input() const { return *input_; }

private:
    const Input* input_;
};

}  // namespace zelvo::plinth
