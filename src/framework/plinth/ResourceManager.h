#pragma once
#include <string>

#include "engine/resources/ResourceHost.h"
#include "engine/resources/ResourceManager.h"

namespace zelvo::plinth {

// The engine's resource manager with step-wise group loading and a progress count, so a group
// can load a few resources per game step while a screen keeps drawing.
class ResourceManager : public Plinth::ResourceManager {
public:
    explicit ResourceManager(Plinth::ResourceHost* host) : Plinth::ResourceManager(host) {}

    // Clears the last error and starts the group; the total is what the manifest lists in it.
    void start_loading(const std::string& group);
    // True when one more resource loaded; false when the group is complete (it is then marked
    // loaded). An error throws std::runtime_error "Can't load resources".
    bool load_next();

    int loaded_count() const { return loaded_; }
    int total_count() const { return total_; }

private:
    std::string group_;
    int loaded_ = 0;
    int total_ = 0;
};

}  // namespace zelvo::plinth
