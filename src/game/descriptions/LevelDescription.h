#pragma once
#include <cstdint>
#include <string>

#include "game/descriptions/BoardMap.h"

namespace zelvo::kandrel {

// One level as the levels file describes it.
struct LevelDescription {
    std::string location_name;
    std::string background;
    // The level's place within its location, from 0.
    int32_t index = -1;
    BoardMap board;
    BoardMap puzzle_map;
    int32_t flowers_count = 0;
    std::string flowers_set;
    std::string skin_size_set;
    // "gather_flowers", "clear_weed", "clear_web", "fairy", "puzzle" or "survival".
    std::string mode;
    int32_t count = 0;
    float percent = 0;
    float ill = 0;
    float grass = 0;
    int32_t turns_to_ill = 0;
    int32_t dec_turns = 0;
    int32_t dead_limit = 0;
    int32_t combs = 0;
    int32_t butterfly = 0;
    std::string fairy_type = "red";
};

}  // namespace zelvo::kandrel
