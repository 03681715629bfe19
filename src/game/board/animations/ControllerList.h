#pragma once
#include <list>
#include <memory>

#include "game/board/animations/Controller.h"

namespace zelvo::kandrel {

// The running controllers of a level, in the order they were added.
class ControllerList {
public:
    void add(std::shared_ptr<Controller> controller);
    // Drops the controllers that had finished and updates the others, front to back; one added
    // during the walk is updated in the same walk, one that finishes now goes in the next.
    void update(float dt);
    size_t size() const { return controllers_.size(); }
    bool empty() const { return controllers_.empty(); }
    void clear() { controllers_.clear(); }

private:
    std::list<std::shared_ptr<Controller>> controllers_;
};

}  // namespace zelvo::kandrel
