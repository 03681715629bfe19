#pragma once
// Writes the pack's calm looping music as a four-channel tracker module.
#include <string>

namespace contentgen {

// A whole module file ("M.K." layout); equal calls give equal bytes.
std::string MeadowModule();

}  // namespace contentgen
