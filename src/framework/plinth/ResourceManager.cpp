/*
 * Steps through one group's resources, one per load_next call, once start_loading has reset the
 * counts.
 */
#include "framework/plinth/ResourceManager.h"

#include "zelvo/failure.h"

namespace zelvo::plinth {

void ResourceManager::start_loading(const std::string& group) {
    ClearError();
    BeginGroupLoad(group);
    group_ = group;
    loaded_ = 0;
    total_ = CountGroupResources(group);
}

bool ResourceManager::load_next() {
    if (LoadNextResource()) {
        ++loaded_;
        return true;
    }
    // No further resource can mean an error or the end, so the error is tested before the group is
    // marked loaded.
    if (HasFailed())
        throw_runtime_error(ZELVO_FAILURE_SITE("zelvo::plinth::ResourceManager::load_next"),
                            "Can't load resources");
    MarkGroupLoaded(group_);
    return false;
}

}  // namespace zelvo::plinth
