#pragma once
#include <map>

namespace zelvo::plinth::impl {

// The engine widgets report to a listener by id. One registry per wrapper kind maps the ids
// to the live wrappers, so a call for a wrapper that has gone does nothing.
template <class Wrapper, class Listener>
class ListenerRegistry {
public:
    static ListenerRegistry& instance() {
        static ListenerRegistry registry;
        return registry;
    }

    // The first id of a run is 1.
    int take_id() { return ++counter_; }
    Listener* listener() { return &listener_; }
    void add(int id, Wrapper* wrapper) { wrappers_[id] = wrapper; }
    void remove(int id) { wrappers_.erase(id); }
    Wrapper* find(int id) const {
        auto it = wrappers_.find(id);
        return it == wrappers_.end() ? nullptr : it->second;
    }

private:
    ListenerRegistry() = default;

    int counter_ = 0;
    std::map<int, Wrapper*> wrappers_;
    Listener listener_;
};

}  // namespace zelvo::plinth::impl
