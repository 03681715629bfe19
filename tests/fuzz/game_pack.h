#pragma once
// The generated content pack for the targets that build levels.
#include <string>

namespace kandrel::fuzz {

// Once per process: the pack's xml folder copied into the scratch folder beside links to the rest,
// and the skin made with the groups a level's scene reads. The copy's folder, which a target makes
// its working folder for each input (the game names its files relative to it).
const std::string& UseGamePack();

}  // namespace kandrel::fuzz
