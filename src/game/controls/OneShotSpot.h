#pragma once
#include <memory>
#include <string>

#include "framework/plinth/AnimationSpot.h"

namespace zelvo::kandrel {

// A started animation spot from the skin that plays once even when the skin marks it looping:
// its owner keeps it until its animation ends, which a loop would never do.
std::shared_ptr<zelvo::plinth::AnimationSpot> start_one_shot_spot(const std::string& skin_key);

}  // namespace zelvo::kandrel
