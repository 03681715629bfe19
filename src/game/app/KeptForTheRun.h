#pragma once
#include <optional>
#include <utility>

namespace zelvo::kandrel {

// A value made at its first use and kept for the rest of the run. forget() makes the next use
// make it anew, as a fresh run would: the tests run many games in one process.
template <class T>
class KeptForTheRun {
public:
    template <class Make>
    const T& get(Make&& make) {
        if (!value_) value_.emplace(std::forward<Make>(make)());
        return *value_;
    }
    void forget() { value_.reset(); }

private:
    std::optional<T> value_;
};

}  // namespace zelvo::kandrel
