#pragma once
#include <cstdint>

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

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
    friend void write_level_stat_fields(zelvo::io::OStream& out, const LevelStat& stat);
    friend void read_level_stat_fields(zelvo::io::IStream& in, LevelStat& stat);

    int32_t points_ = 0;
    int32_t gold_ = 0;
    int32_t turns_ = 0;
    int32_t max_avalanche_ = 0;
    int32_t combs_ = 0;
    int32_t butterflies_ = 0;
};

void write_level_stat_fields(zelvo::io::OStream& out, const LevelStat& stat);
void read_level_stat_fields(zelvo::io::IStream& in, LevelStat& stat);

}  // namespace zelvo::kandrel

namespace zelvo::io {

// Version 0, then points, gold, turns, largest cascade, combs and butterflies.
void write_level_stat(OStream& out, const zelvo::kandrel::LevelStat& stat);
void read_level_stat(IStream& in, zelvo::kandrel::LevelStat& stat);

}  // namespace zelvo::io
