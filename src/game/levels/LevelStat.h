#pragma once
#include <cstdint>

namespace zelvo::kandrel {

// What one level has scored so far; folded into the game's totals when the level ends.
class LevelStat {
public:
    int32_t points() const { return points_; }
    int32_t gold() const { return gold_; }
    int32_t turns() const { return turns_; }
    int32_t max_avalanche() const { return max_avalanche_; }
    int32_t combs() const { return combs_; }
    int32_t butterflies() const { return butterflies_; }

    void add_points(int32_t n) { points_ += n; }
    void add_gold(int32_t n) { gold_ += n; }
    void add_turn() { ++turns_; }
    // Keeps the larger cascade.
    void update_max_avalanche(int32_t cascade) {
        if (cascade > max_avalanche_) max_avalanche_ = cascade;
    }
    void add_comb() { ++combs_; }
    void add_butterfly() { ++butterflies_; }

private:
    int32_t points_ = 0;
    int32_t gold_ = 0;
    int32_t turns_ = 0;
    int32_t max_avalanche_ = 0;
    int32_t combs_ = 0;
    int32_t butterflies_ = 0;
};

}  // namespace zelvo::kandrel
