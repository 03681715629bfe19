#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/descriptions/LevelDescription.h"

namespace zelvo::kandrel {

// One location of the map with its levels and what completing it gives.
struct LocationDescription {
    std::string name;
    std::string map;
    std::vector<LevelDescription> levels;
    std::vector<std::string> disable;
    std::vector<std::string> enable;
    std::vector<std::string> enable_bonuses;
    std::vector<std::string> bonus_prize;
    int32_t money_prize = 0;
    std::string enable_mode;
};

}  // namespace zelvo::kandrel
