#include "game/board/animations/ControllerList.h"

namespace zelvo::kandrel {

void ControllerList::add(std::shared_ptr<Controller> controller) {
    if (controller) controllers_.push_back(std::move(controller));
}

void ControllerList::update(float dt) {
    // List iterators stay valid while completions append, so the walk reaches new entries.
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        if ((*it)->is_finished()) {
            it = controllers_.erase(it);
            continue;
        }
        (*it)->update(dt);
        ++it;
    }
}

}  // namespace zelvo::kandrel
